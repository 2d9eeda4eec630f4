/*
 * Shows the selected row's details and, for a file, loads its four typed fields for editing in the
 * same pass. On a file, drawDetails fills the edit fields, writes their values and has
 * drawProbedFields add the rest; on any other row it only blanks. Both ways put the cursor at the
 * author field before drawRealName.
 */
#include "archives/packed.h"
#include "browser/panels.h"
#include "browser/text_out.h"
#include "formats/song_text_lines.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

constexpr const auto& fieldPlaces = layout::editFieldPlaces;

void loadEditFields(Program& p) {
    const SongRecord& r = p.current();
    p.editFields[1].text = r.author.view();
    p.editFields[2].text = r.style.view();
    p.editFields[3].text = r.comment.view();
    p.editFields[4].text = r.date.view();
    // Slot 0 is not touched. The casts keep 8 bits, so a column, row or width must stay below 256.
    for (int f = 1; f <= 4; ++f) {
        p.editFields[f].loaded = p.editFields[f].text;
        p.editFields[f].typed = false;
        p.editFields[f].column = static_cast<uint8_t>(fieldPlaces[f].column);
        p.editFields[f].row = static_cast<uint8_t>(fieldPlaces[f].row);
        p.editFields[f].maxLength = static_cast<uint8_t>(fieldPlaces[f].width);
    }
    p.currentField = 1;
}

// A folder row or an empty list: every value field blank.
void drawBlankDetails(Program& p) {
    Console& c = p.console;
    c.attr = attr::fieldValue;
    for (const FieldPlace& f :
         {layout::titleField, layout::formatField, layout::channelsField, layout::authorField,
          layout::styleField, layout::commentField, layout::dateField}) {
        c.moveCursor(f.column, f.row);
        writeRepeated(c, ' ', f.width);
    }
    c.moveCursor(layout::authorField.column, layout::authorField.row);
    drawRealName(p);
}

} // namespace

// Sets no colour of its own: the caller chooses c.attr first.
void drawProbedFields(Program& p, const SongRecord& record) {
    using namespace layout;
    Console& c = p.console;
    c.moveCursor(titleField.column, titleField.row);
    // A title comes from the file: its bell, backspace, line feed and return bytes are shown
    // as blanks, as in the song text, so that they cannot move the cursor off the field and
    // scroll the screen.
    for (char ch : record.title.view()) c.writeChar(filterNameByte(static_cast<uint8_t>(ch)));
    c.endLine();
    c.moveCursor(formatField.column, formatField.row);
    writeRight(c, readKind(record).substr(0, formatField.width), formatField.width);
    c.endLine();
    c.moveCursor(channelsField.column, channelsField.row);
    c.writeNumber(record.channels, channelsField.width);
    c.endLine();
    c.moveCursor(authorField.column, authorField.row);
}

void drawDetails(Program& p) {
    Console& c = p.console;
    // Comes before loadEditFields, which reads the current record; the edit fields keep their
    // earlier values here.
    if (!p.onFile()) return drawBlankDetails(p);
    loadEditFields(p);
    c.attr = attr::fieldValue;
    // Blanked first, so that a shorter value leaves no tail: "Bob" over "Robert" would read
    // "Bobert".
    for (int f = 1; f <= 4; ++f) {
        c.moveCursor(fieldPlaces[f].column, fieldPlaces[f].row);
        writeRepeated(c, ' ', fieldPlaces[f].width);
    }
    c.endLine();
    const SongRecord& r = p.current();
    // The empty first element lets f pick the same field here as in fieldPlaces and editFields.
    const std::string_view values[5] = {
        {}, r.author.view(), r.style.view(), r.comment.view(), r.date.view()};
    for (int f = 1; f <= 4; ++f) {
        c.moveCursor(fieldPlaces[f].column, fieldPlaces[f].row);
        c.write(values[f]);
        c.endLine();
    }
    drawProbedFields(p, r);
    drawRealName(p);
}

} // namespace bw
