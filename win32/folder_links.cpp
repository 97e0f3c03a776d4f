/*
 * Turns message details into text in which each line of two blanks and then an existing folder
 * becomes a link, and keeps the list of those folders. A clicked address is opened only when
 * may_open finds it in that list, so the shell is handed just the folders made links here.
 */
#include "win32/folder_links.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace r462xe {

namespace {
constexpr const wchar_t* kIndent = L"  ";
}  // namespace

std::wstring with_folder_links(const std::wstring& details,
                               const std::function<bool(const std::wstring&)>& is_folder,
                               std::vector<std::wstring>& linked) {
    linked.clear();
    std::wstring text;
    std::size_t start = 0;
    while (start <= details.size()) {
        std::size_t end = details.find(L'\n', start);
        if (end == std::wstring::npos) end = details.size();
        std::wstring line = details.substr(start, end - start);
        // substr(2) drops exactly the two blanks; a line of only those blanks gives an empty
        // folder and stays plain.
        const std::wstring folder = line.starts_with(kIndent) ? line.substr(2) : std::wstring();
        // A quote would end the link's address early.
        if (!folder.empty() && folder.find(L'"') == std::wstring::npos && is_folder(folder)) {
            line = std::wstring(kIndent) + L"<a href=\"" + folder + L"\">" + folder + L"</a>";
            linked.push_back(folder);
        }
        text += line;
        if (end < details.size()) text += L'\n';
        start = end + 1;
    }
    return text;
}

bool may_open(const std::wstring& address, const std::vector<std::wstring>& linked) {
    return std::ranges::find(linked, address) != linked.end();
}

void open_folder(const wchar_t* folder) {
    ShellExecuteW(nullptr, L"open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace r462xe
