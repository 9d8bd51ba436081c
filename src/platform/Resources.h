#pragma once

#include <QString>

namespace Platform {

// The program's resource folder: "resources" beside the program, or
// "../share/<program>/resources" in an installed tree. Tests may point it elsewhere.
QString ResourceFolder();
void SetResourceFolder(const QString& folder);  // empty restores the default

// Path of a resource (file or folder) by name; empty when it does not exist.
QString ResourcePath(const QString& name);

}  // namespace Platform
