// Folders named in a message's details, made links that open them: the user who must copy a file
// into a folder gets there with one click.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace r462xe {

// Each line that is two blanks and then a folder (as `is_folder` finds it) becomes
// `  <a href="FOLDER">FOLDER</a>`; every other line stays as it is. `linked` gets each folder made
// a link, in order.
std::wstring with_folder_links(const std::wstring& details,
                               const std::function<bool(const std::wstring&)>& is_folder,
                               std::vector<std::wstring>& linked);

// Whether a clicked link's address is one of the folders made links. The box reads every
// `<a href=...>` in its details as a link, also one inside a meter's quoted reply: such an
// address is never opened.
bool may_open(const std::wstring& address, const std::vector<std::wstring>& linked);

// Opens the folder in the system's file manager.
void open_folder(const wchar_t* folder);

}  // namespace r462xe
