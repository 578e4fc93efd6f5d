#include "ui/core/item_detail_table.h"

#include "engine/program/item_factory.h"

namespace LumivaneGUI {

CodeSpec codeSpecOf(std::int32_t code) {
  // Reset, the identity reads, the recovery check, the masks and the reference image
  // show the two switches only.
  if (code == 0) return {code, "", {}};
  for (const testprogram::KindDescription* kind : testprogram::itemKinds()) {
    for (const testprogram::SubTypeDescription& row : kind->subTypes)
      if (row.code == code) return {code, row.shownDefault, row.rows, &row};
  }
  return {code, "", {}};
}

}  // namespace LumivaneGUI
