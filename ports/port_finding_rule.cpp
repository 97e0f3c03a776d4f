/*
 * Turns what the last look at a port found into the words the window shows. open_failure_finding
 * sorts a failed open by its fault, and port_finding_text gives each kind its sentence from the
 * trouble's system words, group and device or from the answer. port_finding_line, no_meter_details
 * and port_tip put the port's name before that sentence, port_list_tips builds the list's tooltips
 * from port_tip, and out_of_reach_lines adds the ports the search cannot reach.
 */
#include "ports/port_finding_rule.h"

#include "ports/port_list_text.h"
#include "serial/port_name.h"
#include "text/c_quote.h"
#include "text/system_words.h"

namespace r462xe {

namespace {

// A quoted answer stays short enough to read on one line.
constexpr std::size_t kAnswerShown = 40;
// The start of the command that both of no_right_text's pieces of advice give; the group's name
// and " $USER" follow it.
constexpr const char* kJoinGroup = "sudo usermod -aG ";
constexpr const char* kAboveLastPort =
    "a serial port above COM16, which the search does not reach: it looks at COM1 to COM16.";
constexpr const char* kBeyondLastDevice =
    "a serial device beyond the sixteen that COM1 to COM16 name, which the search does not "
    "reach.";

// The system's words end inside the parentheses without a full stop of their own: the sentence
// around them ends once.
std::string in_parentheses(const std::string& system_text) {
    // When system_words leaves nothing, no empty parentheses appear: the sentence goes straight on
    // to its full stop.
    const std::string words = system_words(system_text);
    return words.empty() ? std::string() : " (" + words + ")";
}

std::string quoted_answer(const std::string& answer) {
    // Up to 40 characters are quoted whole; a longer answer keeps its first 40 and gets "..."
    // before c_quote, so a 100-character answer becomes 43.
    if (answer.size() <= kAnswerShown) return c_quote(answer);
    return c_quote(answer.substr(0, kAnswerShown) + "...");
}

std::string no_right_text(const PortTrouble& trouble) {
    std::string text = "your user may not open it" + in_parentheses(trouble.system_text) + ".";
    // Without a group name there is no advice to give, only the reason.
    if (trouble.group.empty()) return text;
    // The group may open the device: joining it is enough.
    if (trouble.group_may_open) {
        return text + " It belongs to the group " + trouble.group + ": join that group (" +
               kJoinGroup + trouble.group + " $USER), then log in again.";
    }
    // Joining the device's group would not help: the device needs a rule that opens it to a
    // group first.
    return text +
           " Only its owner may: give the device a udev rule with MODE=\"0660\", "
           "GROUP=\"dialout\", join that group (" +
           std::string(kJoinGroup) + "dialout $USER), then log in again.";
}

}  // namespace

PortFinding open_failure_finding(const PortTrouble& trouble) {
    PortFinding finding{.trouble = trouble};
    // Absent becomes None, which no_meter_details and the list's lines for failed opens pass over;
    // Gone and Other share OpenFailed, so a device gone at the open reads like any other failed
    // open.
    switch (trouble.fault) {
        case PortFault::Absent:
            finding.kind = PortFindingKind::None;
            break;
        case PortFault::NoRight:
            finding.kind = PortFindingKind::NoRight;
            break;
        case PortFault::Held:
            finding.kind = PortFindingKind::Held;
            break;
        case PortFault::Gone:
        case PortFault::Other:
            finding.kind = PortFindingKind::OpenFailed;
            break;
    }
    return finding;
}

std::string port_finding_text(const PortFinding& finding) {
    const PortTrouble& trouble = finding.trouble;
    switch (finding.kind) {
        case PortFindingKind::None:
            return "not looked at.";
        case PortFindingKind::NoRight:
            return no_right_text(trouble);
        case PortFindingKind::Held:
            return "it is in use by another program" + in_parentheses(trouble.system_text) +
                   ". Close that program, then press \"Auto Search COM Port\".";
        case PortFindingKind::OpenFailed:
            return "it could not be opened" + in_parentheses(trouble.system_text) + ".";
        case PortFindingKind::Opened:
            return "it opened; it was not asked for a meter, as the search stopped at the meter "
                   "it found first.";
        case PortFindingKind::Silent:
            return "it opened, but nothing answered. Check that the meter is switched on and "
                   "faces the cable.";
        case PortFindingKind::OtherAnswer:
            return "something answered that is not an R462xE meter: " +
                   quoted_answer(finding.answer) +
                   ". Check that the cable is the meter's and faces an R462xE meter.";
        case PortFindingKind::PortFailed:
            // A device gone during the exchange gets advice of its own and no system words.
            if (trouble.fault == PortFault::Gone)
                return "the device went away while the meter was asked. Plug the cable in again.";
            return "the port failed while the meter was asked" +
                   in_parentheses(trouble.system_text) + ".";
        case PortFindingKind::Meter:
            return "an R462xE meter answered (serial number " + finding.answer + ").";
        case PortFindingKind::UpdateMode:
            return "a meter in its update mode answered: choose this entry, then press \"Upload "
                   "Firmware\" to update it.";
    }
    // Reached only for a value outside the named kinds: no text.
    return {};
}

std::string port_finding_line(int port, const PortFinding& finding) {
    return port_name(port, finding.trouble.device) + ": " + port_finding_text(finding);
}

std::vector<std::string> out_of_reach_lines(const PortsOutOfReach& ports) {
    std::vector<std::string> lines;
    for (const auto& name : ports.names) {
        // system_com: the name is a COM number the system gives and the user may change, so the
        // line says how; otherwise only a new start frees a number.
        if (ports.numbering == PortNumbering::system_com) {
            lines.push_back(
                name + ": " + kAboveLastPort +
                " To search it, give it a free number from COM1 to COM16: in Device "
                "Manager, open the port's Properties, then Port Settings, Advanced, and "
                "choose its COM Port Number; then press \"Auto Search COM Port\".");
        } else {
            // A device keeps its number while the program runs: only a new start frees one.
            lines.push_back(
                name + ": " + kBeyondLastDevice +
                " Unplug the serial devices that are not the meter's cable, then start this "
                "program again.");
        }
    }
    return lines;
}

std::string no_meter_details(const PortFindings& findings, const PortsOutOfReach& out_of_reach) {
    std::string details;
    // Starts past the unused index 0; kind None is left out, so an absent device or a port never
    // looked at adds no line.
    for (std::size_t port = kFirstPortNumber; port < findings.size(); ++port) {
        const PortFinding& finding = findings[port];
        if (finding.kind != PortFindingKind::None)
            details += port_finding_line(static_cast<int>(port), finding) + "\n";
    }
    for (const auto& line : out_of_reach_lines(out_of_reach)) details += line + "\n";
    // With neither a finding nor a port out of reach, one line of general advice stands in for
    // empty details.
    if (details.empty())
        return "No serial port could be opened: check that the cable is plugged in.\n";
    return details;
}

std::string port_tip(int port, const PortDevices& devices, const PortFindings& findings) {
    // Numbers outside 1 to 16 have no finding to show.
    if (port < kFirstPortNumber || port > kLastPortNumber) return {};
    const auto index = static_cast<std::size_t>(port);
    // The size checks guard the index; a port with no device gets no tip even when it has a
    // finding.
    if (index >= devices.size() || index >= findings.size() || devices[index].empty()) return {};
    const PortFinding& finding = findings[index];
    const bool found = finding.kind != PortFindingKind::None;
    // Where the device is the port's own name, the port is named once.
    if (device_is_port_name(port, devices[index]))
        return com_name(port) + (found ? ": " + port_finding_text(finding) : std::string());
    std::string tip = com_name(port) + ": " + devices[index];
    if (found) tip += " - " + port_finding_text(finding);
    return tip;
}

PortListTips port_list_tips(const std::vector<std::string>& entries, int selected,
                            const PortDevices& devices, const PortFindings& findings) {
    PortListTips tips;
    // One tip per entry, in the entries' order, so tips.entries[i] belongs to entries[i].
    for (const auto& entry : entries)
        tips.entries.push_back(port_tip(port_number_from_list_text(entry), devices, findings));
    std::vector<std::string> lines;
    // -1, or an index past the last entry, adds no line for a selection; nor does an entry whose
    // tip is empty.
    if (selected >= 0 && selected < static_cast<int>(entries.size())) {
        const std::string& tip = tips.entries[static_cast<std::size_t>(selected)];
        if (!tip.empty()) lines.push_back(tip);
    }
    for (std::size_t port = kFirstPortNumber; port < findings.size(); ++port) {
        // Only the kinds of a failed open add a line here, in port order after the selected
        // entry's.
        switch (findings[port].kind) {
            case PortFindingKind::NoRight:
            case PortFindingKind::Held:
            case PortFindingKind::OpenFailed:
                lines.push_back(port_tip(static_cast<int>(port), devices, findings));
                break;
            default:
                break;
        }
    }
    // Joined with LF between lines and none at the end: two lines give "A\nB".
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) tips.list += "\n";
        tips.list += lines[i];
    }
    return tips;
}

}  // namespace r462xe
