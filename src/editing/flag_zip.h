#pragma once

#include <QByteArray>
#include <QString>

class QLabel;
namespace tolvane::store {
class Prompter;
}

namespace tolvane::editing {

// Shows a flag's picture in `box`. False, with the box hidden, when the bytes are no picture.
bool ShowFlagPicture(QLabel& box, const QByteArray& gif);

// The flag display of the country tabs: shows the flag of `iso2` in `box`, or hides the box
// and tells the person that the flag could not be unzipped.
void DisplayFlag(const QString& program_folder, const QString& iso2, QLabel& box,
                 store::Prompter& prompter);

}  // namespace tolvane::editing
