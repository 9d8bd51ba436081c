/*
 * Recognises folder names that operating systems create at a volume's root for their own use.
 */
#include "updater/core/SystemFolders.h"

#include <algorithm>

namespace Flashwell {

bool IsSystemFolderName(std::string_view name) {
  if (name == "System Volume Information" || name == "lost+found") return true;
  constexpr std::string_view kTrash = ".Trash-";
  // ".Trash-" alone or with any non-digit fails; ".Trash-1000" passes.
  if (!name.starts_with(kTrash) || name.size() == kTrash.size()) return false;
  return std::all_of(name.begin() + kTrash.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace Flashwell
