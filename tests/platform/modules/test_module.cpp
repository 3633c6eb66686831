// A back-end module for the loader's tests, built several times with a different entry
// (see CMakeLists.txt): one of this build, and ones the loader must refuse.
#include "platform/backend/backend.h"
#include "tw_build_info.h"

namespace {

void nothing() {}
void no_bell(int) {}
const tw::Backend TEST_BACKEND = {nothing, nothing, nothing, nothing, no_bell, nothing, nothing, nothing, nothing};

const tw::Backend* open_test(const tw::BackendRequest&, std::string*) { return &TEST_BACKEND; }

}  // namespace

#ifndef TEST_MODULE_NO_ENTRY
extern "C" __attribute__((visibility("default"))) const tw::BackendModule* tw_backend_module() {
    static const tw::BackendModule module = {tw::BACKEND_MODULE_INTERFACE + TEST_MODULE_INTERFACE_STEP,
                                             TEST_MODULE_NAME, TEST_MODULE_VERSION, open_test};
    return &module;
}
#endif
