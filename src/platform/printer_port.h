#pragma once
// Printer ports 0 to 2 of the virtual PC, shaped like the PC printer BIOS: print a
// character, initialise, read the status byte. Port 0 is connected to a sink chosen at
// start-up; ports 1 and 2 have no printer attached and report a time-out.
//
// Sinks of port 0:
// - a spool folder (default: PRINT/ in the home folder): every print job becomes one
//   file "YYYYMMDD-NNN.prn", named by the virtual clock's date and a sequence number;
// - a file or a device: every job is appended to it;
// - a command ("|lp -d office"): every job is piped into one run of the command.
// A job starts with the first initialise or the first byte and ends with
// printer_end_job(), which the shell calls when an operation returns to the menu.
#include <cstdint>
#include <string>

namespace tw {

// Status byte bits, as the printer BIOS defines them.
enum PrinterStatusBit : int {
    PRINTER_TIMEOUT = 0x01,
    PRINTER_IO_ERROR = 0x08,
    PRINTER_SELECTED = 0x10,
    PRINTER_PAPER_OUT = 0x20,
    PRINTER_ACKNOWLEDGE = 0x40,
    PRINTER_NOT_BUSY = 0x80,
};
// A printer that accepted the byte: not busy and selected.
constexpr int PRINTER_STATUS_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;
// A sink that cannot be opened or written: out of paper, I/O error, time-out.
constexpr int PRINTER_STATUS_FAILED = PRINTER_PAPER_OUT | PRINTER_IO_ERROR | PRINTER_TIMEOUT;
// A port with nothing attached.
constexpr int PRINTER_STATUS_ABSENT = PRINTER_TIMEOUT;

// BIOS print-character service: sends one byte; the status byte, or -1 for a port
// outside 0 to 2.
int printer_port_write(int port, uint8_t byte);
// BIOS initialise service: starts a job on port 0 when none is open; the status byte, or
// -1 for a port outside 0 to 2.
int printer_port_init(int port);
// BIOS status service: the status byte without sending anything, or -1.
int printer_port_status(int port);

// Chooses the sink of port 0. `dest` empty: the spool folder PRINT/ in `home`; a
// destination starting with "|": the command after it; an existing folder (or a text
// ending in "/"): a spool folder there; anything else: a file or device to append to.
// `pdf`: after each job in a spool folder (or a file sink) the job is rendered to a PDF
// beside it by the installed prnview program. Ends an open job first. Returns 0, or -1
// when the destination is unusable (then every job reports PRINTER_STATUS_FAILED).
int printer_configure(const std::string& dest, bool pdf, const std::string& home);
// Ends the open job on port 0 (closes the spool file or the command, renders the PDF).
// 0 when there was no job or it was written whole; -1 when part of it was lost: then a
// spool file is not left as a finished job (an empty one is removed, a partial one is
// renamed to end in ".part") and no PDF is made.
int printer_end_job();
// Host path of the last job file of a spool folder (empty for other sinks or when none).
std::string printer_last_job_path();
// Whether a job is open on port 0 (something was initialised or printed since the last
// printer_end_job).
bool printer_job_open();
// Where the last job finished whole went, as the user names it: its spool file relative
// to the home ("PRINT/20261219-002.prn", or the full path outside the home), the file
// or device, "the command ..." or "the printer"; empty when no job was finished whole.
std::string printer_last_job_place();

// In-memory sink for tests: every byte of port 0 is kept in a buffer. With `fail`, the
// sink behaves like a printer out of paper (nothing kept, PRINTER_STATUS_FAILED).
void printer_use_memory_sink(bool fail = false);
// The bytes kept by the memory sink so far; `clear` empties the buffer.
std::string printer_memory_bytes(bool clear = false);

}  // namespace tw
