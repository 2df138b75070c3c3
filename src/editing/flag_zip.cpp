/*
 * Shows a country's flag, read from the flag archive, in a label. When the read reports a message,
 * or the bytes do not load as a picture, it hides the label and reports an error through the
 * prompter.
 */
#include "editing/flag_zip.h"

#include <QLabel>
#include <QPixmap>

#include "core/flag_archive.h"
#include "store/prompter.h"

namespace tolvane::editing {

bool ShowFlagPicture(QLabel& box, const QByteArray& gif) {
  QPixmap picture;
  // Empty bytes are refused before decoding, and clear() drops any earlier flag so a failed show
  // leaves nothing stale behind.
  if (gif.isEmpty() || !picture.loadFromData(gif)) {
    box.clear();
    box.hide();
    return false;
  }
  box.setPixmap(picture);
  box.show();
  return true;
}

void DisplayFlag(const QString& program_folder, const QString& iso2, QLabel& box,
                 store::Prompter& prompter) {
  const core::FlagPicture flag = core::ReadFlag(program_folder, iso2);
  if (!flag.message.isEmpty()) {
    box.clear();
    box.hide();
    prompter.Notify(store::Prompter::Kind::kError, flag.message);
    return;
  }
  // A member that is there but holds no picture is as good as missing.
  if (!ShowFlagPicture(box, flag.gif))
    prompter.Notify(store::Prompter::Kind::kError, core::FlagNotUnzipped(flag.file_name));
}

}  // namespace tolvane::editing
