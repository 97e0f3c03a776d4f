// What an identification shows in the window and keeps in the shared state.
#include "app/form1.h"
#include "identify/idn_reply.h"
#include "ports/search_progress_text.h"
#include "text/utf8_text.h"
#include "ui/palette.h"

namespace r462xe {

void Form1::show_identified(const IdnFields& fields) {
    idn_maker = fields.maker;
    idn_model = fields.model;
    idn_serial = fields.serial;
    idn_version = fields.version;
    // The window's texts are UTF-8; the meter's fields are its bytes, one character each.
    Label7.set_caption(utf8_from_latin1(fields.model));
    Label5.set_caption(utf8_from_latin1(fields.serial));
    Label4.set_caption(utf8_from_latin1(fields.version));
    Label2.set_fore_colour(kPaletteBlack);
}

void Form1::show_update_mode() {
    idn_version.clear();
    update_mode = true;
    Label7.set_caption(texts::kUpdating);
    Label5.set_caption(texts::kUpdating);
    Label4.set_caption(texts::kUpdating);
}

// A meter found in its update mode is not offered "Upload Firmware" until the user picks its
// entry; the value labels only say "Updating", so the bar says what to do. The user's pick clears
// it.
void Form1::show_update_mode_found() {
    if (!update_mode || Command2.enabled()) return;
    if (found_port < kFirstPortNumber || found_port > kLastPortNumber) return;
    if (port_serial[static_cast<std::size_t>(found_port)] != texts::kUpdating) return;
    ProgressBar1.set_text(update_mode_found_text(found_port));
}

void Form1::clear_identity() {
    idn_maker.clear();
    idn_model.clear();
    idn_serial.clear();
    idn_version.clear();
}

void Form1::set_value_captions(const std::string& text) {
    Label4.set_caption(text);
    Label5.set_caption(text);
    Label7.set_caption(text);
}

}  // namespace r462xe
