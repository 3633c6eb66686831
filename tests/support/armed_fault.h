#pragma once
// Arms a DOS file-service fault for the length of one scope (one test or one step).
#include "platform/dos_faults.h"

namespace tw::testing {

class ArmedFault {
public:
    explicit ArmedFault(const DosFault& fault) { dos_arm_fault(fault); }
    ~ArmedFault() { dos_disarm_fault(); }
    ArmedFault(const ArmedFault&) = delete;
    ArmedFault& operator=(const ArmedFault&) = delete;
};

}  // namespace tw::testing
