/*
 * Keeps module descriptors in a vector, checks each number as it is added and looks them up by
 * linear search.
 */
#include "modules/module_registry.h"

#include <stdexcept>

ModuleRegistry::ModuleRegistry(std::initializer_list<ModuleDescriptor> modules) {
    for (const ModuleDescriptor& module : modules) add(module);
}

void ModuleRegistry::add(ModuleDescriptor module) {
    // 999 is the menu's own "Refresh Menu"; 0 and below mark a button off.
    if (module.number <= 0 || module.number == 999 || find(module.number))
        throw std::invalid_argument("module number " + std::to_string(module.number) + " cannot be registered");
    modules_.push_back(std::move(module));
}

// The pointer is good only until the next add, which may move the vector's storage.
const ModuleDescriptor* ModuleRegistry::find(int number) const {
    for (const ModuleDescriptor& module : modules_) {
        if (module.number == number) return &module;
    }
    return nullptr;
}
