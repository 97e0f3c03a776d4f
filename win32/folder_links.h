// Folders named in a message's details, made links that open them: the user who must copy a file
// into a folder gets there with one click.
#pragma once

#include <functional>
#include <string>

namespace r462xe {

// Each line that is two blanks and then a folder (as `is_folder` finds it) becomes
// `  <a href="FOLDER">FOLDER</a>`; every other line stays as it is. Sets `linked` when any did.
std::wstring with_folder_links(const std::wstring& details,
                               const std::function<bool(const std::wstring&)>& is_folder,
                               bool& linked);

// Opens the folder in the system's file manager.
void open_folder(const wchar_t* folder);

}  // namespace r462xe
