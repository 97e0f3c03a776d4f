// Start-up reads the firmware image once and keeps it prepared for every update of the run.
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "image/image_checksum.h"
#include "image/image_reader.h"
#include "image/image_transform.h"
#include "text/path_text.h"

namespace r462xe {

namespace {
constexpr const char* kFileErrorText = " Firmware image file loading error!";
constexpr const char* kFileErrorTitle = "file error";

std::string path_text(const std::filesystem::path& path) {
    return r462xe::path_text(path, kImageFileName);
}

// What was wrong with the file, and where the right one goes; with more than one place to look
// in, each place looked, in order.
std::string file_error_details(const std::filesystem::path& path,
                               const std::vector<std::filesystem::path>& places,
                               const std::optional<std::string>& file, bool own_folder_made) {
    const std::string image_bytes = std::to_string(kImageBytes);
    std::string what = "is missing or cannot be read";
    if (file && file->size() > static_cast<std::size_t>(kImageBytes))
        what = "holds more than " + image_bytes + " bytes";
    else if (file)
        what = "holds " + std::to_string(file->size()) + " bytes, not " + image_bytes;
    std::string folders = path_text(path.parent_path());
    std::string looked;
    if (places.size() > 1) {
        // Where the user may put it: beside the program, or in the user's own data folder (the
        // first after it); the shared folders after those need an administrator.
        folders = path_text(places[0].parent_path()) + " or " + path_text(places[1].parent_path());
        looked = "Places looked, in order:\n";
        for (const auto& place : places) looked += "  " + path_text(place) + "\n";
        // On a line of its own, to be copied into the file manager's address bar.
        if (own_folder_made)
            looked += "Your own folder for it is there, empty until you copy the file in:\n  " +
                      path_text(places[1].parent_path()) + "\n";
    }
    return "The firmware image " + path_text(path) + " " + what + ". Copy " + kImageFileName +
           " (" + image_bytes + " bytes) into " + folders + ", then start the program again.\n" +
           looked;
}

// A digest the image must have, and who says so.
struct ExpectedDigest {
    std::string hex;
    std::string source;
};

// Given when the window was started, then listed beside the image; a SHA256SUMS that cannot be
// read, or that does not name the image, asks nothing.
std::vector<ExpectedDigest> expected_digests(const std::filesystem::path& path,
                                             const std::optional<std::string>& given) {
    std::vector<ExpectedDigest> expected;
    if (given) expected.push_back({*given, "--expect-sha256"});
    const auto sums_path = path.parent_path() / kChecksumFileName;
    if (const auto sums = read_image_file(sums_path, kChecksumFileLimit)) {
        if (auto listed = listed_sha256(*sums, kImageFileName))
            expected.push_back({std::move(*listed), path_text(sums_path)});
    }
    return expected;
}

// Both digests, so that the user can tell a damaged copy from a list made for another image.
std::string checksum_error_details(const std::filesystem::path& path, const std::string& actual,
                                   const ExpectedDigest& expected) {
    return "The firmware image " + path_text(path) +
           " is not the one expected; the copy may be damaged.\n"
           "Its SHA-256:   " +
           (actual.empty() ? "cannot be computed" : actual) + "\nExpected:      " + expected.hex +
           " (" + expected.source + ")\nCopy " + kImageFileName +
           " again from where it came, then start the program again.\n";
}
}  // namespace

ImageLoad Form1::load_image() {
    // A missing or unreadable file gets the same message as a wrong length: the technician must
    // learn that the image is not usable, and nothing is created in the program's folder.
    const auto file = read_image_file(fw_path, kImageBytes + 1);
    if (!file || file->size() != static_cast<std::size_t>(kImageBytes)) {
        image_refused = true;
        // The user's own folder for the image is made for the user to copy the file into: a
        // folder, empty; never a file in it.
        const bool own_folder_made =
            !file && image_places.size() > 1 && window.make_folder(image_places[1].parent_path());
        show_failure(kFileErrorText, kFileErrorTitle, MsgIcon::Critical,
                     file_error_details(fw_path, image_places, file, own_folder_made));
        return ImageLoad::Failed;
    }
    image_sha256_ = history.sha256(*file);
    // A copy damaged on its way gets the same message: the image is not usable as it is.
    for (const auto& expected : expected_digests(fw_path, expected_image_sha256)) {
        if (image_sha256_ == expected.hex) continue;
        image_refused = true;
        show_failure(kFileErrorText, kFileErrorTitle, MsgIcon::Critical,
                     checksum_error_details(fw_path, image_sha256_, expected));
        return ImageLoad::Failed;
    }
    prepare_image(*file, fw_image, block_check);
    block_sum = 0;
    return ImageLoad::Done;
}

}  // namespace r462xe
