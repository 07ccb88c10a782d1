/*
 * Demangles a type's name with the C++ ABI demangler, frees its malloc'd buffer with std::free,
 * and falls back to the raw name when demangling fails.
 */
#include "di/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace di {

QString typeName(std::type_index type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

} // namespace di
