#pragma once
#include <string>

namespace host {

// The module library loaded with dlopen and its three entry points. Errors of the entry points
// reach the caller as exceptions; loading errors raise std::runtime_error.
class Module {
public:
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void DBSync(void* databaseHandle);
    void ExFPropriedadeRural(bool modal);
    void LibExit();
    void unload(); // dlclose: the module's unit finalizations run

private:
    void* lib_ = nullptr;
    void (*dbSync_)(void*, void*, void*) = nullptr;
    void (*exF_)(void*, unsigned char) = nullptr;
    void (*libExit_)() = nullptr;
};

} // namespace host
