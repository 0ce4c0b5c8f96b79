// The localized text table in the common archive.
#include "tools/samplegen/text_table.h"

#include "tools/samplegen/sample_root.h"

SAMPLE_CONTENT(textTable, 10) {
  const std::string text = samplegen::sampleTextTable();
  root.archive("data.mrg").addFile(samplegen::kTextTableFolder, samplegen::kTextTableFileName,
                                   std::vector<uint8_t>(text.begin(), text.end()));
}
