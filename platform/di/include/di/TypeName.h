#pragma once

#include <QString>

#include <typeindex>

namespace di {

// The readable (demangled) C++ name of a type, for messages.
QString typeName(std::type_index type);

} // namespace di
