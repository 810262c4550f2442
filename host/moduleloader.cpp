/*
 * Loads the module library, looks up its three entry points by name and forwards calls through the
 * stored pointers. Those pointers lead into the library's code, so no entry point may be called
 * after unload.
 */
#include "host/moduleloader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace host {

namespace {
template <typename Fn>
Fn symbol(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    if (!p) throw std::runtime_error(std::string("o módulo não tem o ponto de entrada ") + name);
    return reinterpret_cast<Fn>(p);
}
} // namespace

Module::Module(const std::string& path)
{
    // RTLD_NOW makes an unresolved function fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols out of libraries loaded afterwards.
    lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
        const char* err = dlerror();
        throw std::runtime_error("não foi possível carregar o módulo " + path + ": " +
                                 (err ? err : "erro desconhecido"));
    }
    dbSync_ = symbol<decltype(dbSync_)>(lib_, "DBSync");
    exF_ = symbol<decltype(exF_)>(lib_, "Ex_F_PropriedadeRural");
    libExit_ = symbol<decltype(libExit_)>(lib_, "LibExit");
}

Module::~Module() { unload(); }

void Module::DBSync(void* databaseHandle) { dbSync_(nullptr, databaseHandle, nullptr); }

void Module::ExFPropriedadeRural(bool modal) { exF_(nullptr, modal ? 1 : 0); }

void Module::LibExit() { libExit_(); }

void Module::unload()
{
    if (lib_) {
        dlclose(lib_);
        // Cleared so that the destructor does not close the library again after an explicit
        // unload.
        lib_ = nullptr;
    }
}

} // namespace host
