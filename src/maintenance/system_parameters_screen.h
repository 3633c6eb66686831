#pragma once
// The System Parameters screen: the 13 text settings of "SYSPARMS.IDX", checked where
// they have a fixed set of values, with Modify Colors and Modify Holidays on request;
// leaving the screen (Esc included) saves everything, colours and holidays too.
namespace tw {

// Menu operation 0 of File Maintenance ("System Parameters"); also opened at start-up
// when the parameters file was missing or invalid. Modify Colors needs the 80 x 25
// colour text mode: the mode in force is the one the program runs in.
void system_parameters_screen();

// The same, with the text mode the program runs in given explicitly.
void system_parameters_screen_in_mode(int video_mode);

}  // namespace tw
