// The update history of the simulated world: its files of records kept in memory, the clock and
// the digest set by the test.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/platform.h"

namespace r462xe::sim {

// The files of records of the simulated world, kept in memory, each append seen whole. A test may
// make every file refuse, as a read-only folder or a full disk would, or one file refuse to open,
// as one that another program holds without sharing it.
class SimRecordFiles : public RecordFiles {
  public:
    std::unique_ptr<HeldRecordFile> hold(const std::filesystem::path& file, bool make,
                                         std::string& why_not) override;

    // Each file's whole text.
    std::map<std::filesystem::path, std::string> texts;
    // Why every file refuses to open; empty: none refuses.
    std::string refusal;
    // Files that refuse to open, and why.
    std::map<std::filesystem::path, std::string> held_elsewhere;
};

// The update history of the simulated world, in its files of records.
class SimUpdateHistory : public UpdateHistory {
  public:
    std::filesystem::path file() override { return path; }
    RecordWrite append(const std::string& header, const std::string& record) override;
    LocalTime local_time() override { return clock; }
    // Stands for the system's SHA-256: notes what it was given and answers `digest`.
    std::string sha256(const std::string& bytes) override;

    // The history's whole text, header first.
    std::string text() const;
    // Each record in the history, without its line end.
    std::vector<std::string> records() const;
    // The records that wait for the history, as their file holds them.
    std::string waiting() const;

    std::filesystem::path path = "/home/technician/.local/state/r462xe-fwupdate/history.csv";
    SimRecordFiles files;
    LocalTime clock{.year = 2026,
                    .month = 12,
                    .day = 11,
                    .hour = 9,
                    .minute = 41,
                    .second = 7,
                    .utc_offset_minutes = 60};
    std::string digest = "5a1e";
    std::vector<std::string> hashed;
};

}  // namespace r462xe::sim
