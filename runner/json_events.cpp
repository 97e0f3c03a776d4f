/*
 * Turns the runner's events into one-line JSON objects. Every public function starts from `event`,
 * which stamps the clock and the kind, then chains further fields onto the same JsonObject and
 * ends with `line()`. `add_value` chooses each change's value type from the control's class and
 * the property. The two word tables turn enums into the fixed strings the lines carry.
 * `bad_arguments_event` builds a bare RunSummary and goes through `summary_event`, so a refused
 * start has the same fields as any other summary.
 */
#include "runner/json_events.h"

#include <cmath>

#include "runner/run_end.h"
#include "text/json_text.h"

namespace r462xe::runner {

namespace {

// The time and the kind that every line begins with; the time in milliseconds, as the
// transcript gives it.
JsonObject event(double seconds, const char* kind) {
    JsonObject object;
    // The clock is rounded to the nearest millisecond but stays in seconds: 1.23456 becomes 1.235.
    object.number("time", std::round(seconds * 1000) / 1000).text("kind", kind);
    return object;
}

// A text that may be missing: null when empty.
JsonObject& text_or_null(JsonObject& object, const char* key, const std::string& text) {
    // An empty text is written as null, not as "", so a reader tells a missing value by type
    // alone.
    return text.empty() ? object.null(key) : object.text(key, text);
}

// The value's JSON type follows the control's class first, then the property. A control that
// matches none of the five classes gets a null value.
void add_value(JsonObject& object, const Control& control, Property property) {
    if (const auto* label = dynamic_cast<const Label*>(&control)) {
        if (property == Property::Visible) {
            object.flag("value", label->visible());
        } else if (property == Property::Colour) {
            object.number("value", label->fore_colour());
        } else {
            object.text("value", label->caption());
        }
    } else if (const auto* button = dynamic_cast<const Button*>(&control)) {
        if (property == Property::Enabled) {
            object.flag("value", button->enabled());
        } else {
            object.text("value", button->caption());
        }
    } else if (const auto* list = dynamic_cast<const DropDownList*>(&control)) {
        // Any other property of a list, including its items, writes the whole item list as an
        // array of texts.
        switch (property) {
            case Property::Enabled:
                object.flag("value", list->enabled());
                break;
            case Property::ListIndex:
                object.number("value", list->list_index());
                break;
            case Property::ItemTips:
                object.texts("value", list->item_tips());
                break;
            case Property::ToolTip:
                object.text("value", list->tooltip());
                break;
            default:
                object.texts("value", list->items());
        }
    } else if (const auto* bar = dynamic_cast<const ProgressBar*>(&control)) {
        if (property == Property::Text) {
            object.text("value", bar->text());
        } else {
            // Max reports the maximum; every other numeric property of a bar reports its current
            // value.
            object.number("value", property == Property::Max ? bar->max() : bar->value());
        }
    } else if (const auto* frame = dynamic_cast<const Frame*>(&control)) {
        object.text("value", frame->caption());
    } else {
        object.null("value");
    }
}

// A value outside the listed kinds falls through the switch and is written as "none".
const char* finding_word(PortFindingKind kind) {
    switch (kind) {
        case PortFindingKind::None:
            return "none";
        case PortFindingKind::NoRight:
            return "no-right";
        case PortFindingKind::Held:
            return "held";
        case PortFindingKind::OpenFailed:
            return "open-failed";
        case PortFindingKind::Opened:
            return "opened";
        case PortFindingKind::Silent:
            return "silent";
        case PortFindingKind::OtherAnswer:
            return "other-answer";
        case PortFindingKind::PortFailed:
            return "port-failed";
        case PortFindingKind::Meter:
            return "meter";
        case PortFindingKind::UpdateMode:
            return "update-mode";
    }
    return "none";
}

const char* phase_word(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::None:
            return "none";
        case UpdatePhase::EnteringUpdateMode:
            return "entering-update-mode";
        case UpdatePhase::SendingBlocks:
            return "sending-blocks";
        case UpdatePhase::MeterRestarting:
            return "meter-restarting";
        case UpdatePhase::CheckingMeter:
            return "checking-meter";
    }
    return "none";
}

}  // namespace

std::string change_event(double seconds, const Control& control, Property property) {
    JsonObject object = event(seconds, "change");
    // The property's word comes from `property_word`; the value is added after it, under the key
    // "value".
    object.text("control", control.name()).text("property", property_word(property));
    add_value(object, control, property);
    return object.line();
}

std::string box_event(double seconds, const std::string& text, const std::string& title,
                      const std::string& details) {
    // Unlike other optional texts, the details are written even when empty, so they come out as ""
    // and not null.
    return event(seconds, "msgbox")
        .text("title", title)
        .text("text", text)
        .text("details", details)
        .line();
}

std::string record_lost_event(double seconds, const std::string& why) {
    return event(seconds, "record-lost").text("why", why).line();
}

std::string port_finding_event(double seconds, int port, const PortFinding& finding) {
    JsonObject object = event(seconds, "port-finding");
    object.number("port", port).text("finding", finding_word(finding.kind));
    // A finding without a device or an answer writes null for each.
    text_or_null(object, "device", finding.trouble.device);
    text_or_null(object, "answer", finding.answer);
    return object.text("says", port_finding_text(finding)).line();
}

std::string block_event(double seconds, int block, bool resent) {
    return event(seconds, "block").number("block", block).flag("resent", resent).line();
}

std::string phase_event(double seconds, UpdatePhase phase) {
    return event(seconds, "phase").text("phase", phase_word(phase)).line();
}

std::string summary_event(double seconds, const RunSummary& summary) {
    JsonObject object = event(seconds, "summary");
    object.text("outcome", summary.outcome);
    // A pointer stands for the optional record, so each field below can test it once.
    const HistoryRecord* attempt = summary.attempt ? &*summary.attempt : nullptr;
    // A port of 0 counts as no port: both port and device are then null.
    if (attempt && attempt->port != 0) {
        object.number("port", attempt->port);
        text_or_null(object, "device", attempt->device);
    } else {
        object.null("port").null("device");
    }
    // Without an attempt, each of these reads the empty string and so comes out null.
    const std::string none;
    text_or_null(object, "model", attempt ? attempt->model : none);
    text_or_null(object, "serial", attempt ? attempt->serial : none);
    text_or_null(object, "version_before", attempt ? attempt->version_before : none);
    text_or_null(object, "version_after", attempt ? attempt->version_after : none);
    text_or_null(object, "image", summary.image);
    text_or_null(object, "image_sha256", summary.image_sha256);
    // The block counts are 0 without an attempt. The duration is the same rounded clock as the
    // line's time.
    object.number("presses", summary.presses)
        .number("blocks_sent", attempt ? attempt->blocks_sent : 0)
        .number("blocks_resent", attempt ? attempt->blocks_resent : 0)
        .number("duration", std::round(seconds * 1000) / 1000);
    text_or_null(object, "history", summary.history);
    text_or_null(object, "reason", summary.reason);
    return object.line();
}

std::string bad_arguments_event(double seconds, const std::string& reason) {
    // Only the outcome and the reason are set, so the meter's fields are null and the counts are
    // 0.
    RunSummary summary;
    summary.outcome = reason_word(RunEnd::BadArguments);
    summary.reason = reason;
    return summary_event(seconds, summary);
}

}  // namespace r462xe::runner
