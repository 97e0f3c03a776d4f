/*
 * Finds the history file in the user's state folder on each call, appends one record with its
 * header there, and reads the current local time.
 */
#include "front_end/file_update_history.h"

#include "system/local_time.h"
#include "system/record_file.h"
#include "system/user_state_folder.h"

namespace r462xe {

std::filesystem::path FileUpdateHistory::file() {
    return history_file_in(user_state_folder());
}

RecordWrite FileUpdateHistory::append(const std::string& header, const std::string& record) {
    return append_record(file(), header, record);
}

LocalTime FileUpdateHistory::local_time() {
    return local_time_now();
}

}  // namespace r462xe
