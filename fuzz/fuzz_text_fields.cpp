// seeds: modules
// Where each kind keeps its text, on any bytes: every field it names lies within the module,
// and once settled the fields are in order and apart, as the blanking of duplicates needs.
#include <cstdlib>

#include "formats/text_fields.h"
#include "module_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto input = bw::fuzz::moduleInput(data, size);
    if (!input.kind || !input.kind->textFields) return 0;
    bw::TextFields fields;
    bw::ByteView bytes = input.bytes;
    if (!input.kind->textFields(bytes, fields)) return 0;
    for (const bw::TextField& f : fields)
        if (f.length == 0 || f.offset > input.bytes.size() ||
            input.bytes.size() - f.offset < f.length)
            std::abort();
    bw::settleTextFields(fields);
    for (std::size_t k = 1; k < fields.size(); ++k)
        if (fields[k].offset <= fields[k - 1].offset + fields[k - 1].length) std::abort();
    return 0;
}
