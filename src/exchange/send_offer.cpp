/*
 * Builds the text of the offer to mail the exported archive and turns it into the arguments for
 * the mail program, plus the message shown when that program cannot be started. MakeSendOffer
 * fills every field once; MailArguments and MailNotStartedMessage only read the finished offer, so
 * the archive path and recipient they use are those MakeSendOffer set.
 */
#include "exchange/send_offer.h"

#include <QDir>

#include "exchange/change_set_export.h"

namespace tolvane::exchange {

SendOffer MakeSendOffer(const QString& exchange_folder, const QString& user, const QDateTime& now,
                        const QString& recipient, int major_version, int revision) {
  SendOffer offer;
  offer.question =
      QStringLiteral("Do you want to send the exported database to a database administrator?");
  offer.subject = QStringLiteral("ZEB export");
  // The version is the two numbers joined by a dot after "v": major 3 and revision 7 give "v3.7".
  // The time stamp is formatted as yyyy-MM-dd HH:mm:ss.
  offer.body = QStringLiteral("This is an export of the ZEB database ") +
               QStringLiteral("ZEB.exe v") + QString::number(major_version) + u'.' +
               QString::number(revision) + QStringLiteral(" from ") + user +
               QStringLiteral(" date ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // The archive name is joined onto the exchange folder and then given native separators, so the
  // same string shows in the closing, goes to the mail program and lands on the clipboard.
  offer.archive_file = QDir::toNativeSeparators(
      QDir(exchange_folder).filePath(QString::fromLatin1(kArchiveFileName)));
  offer.recipient = recipient;
  // The closing names the archive path from the line above, so archive_file must be set before
  // this line.
  offer.closing = QStringLiteral(
                      "An email ready to send should open up soon. If there is no attachment, you "
                      "may have to click the ") +
                  QStringLiteral(
                      "attachment button manually and specify the file in file name with Paste "
                      "Clipboard (CTRL+V)") +
                  QStringLiteral("\r\n\r\n") + QStringLiteral("The file to send is ") +
                  offer.archive_file;
  return offer;
}

// Options come in pairs of flag and value in a fixed order; the recipient, if any, follows them as
// a bare argument.
QStringList MailArguments(const SendOffer& offer) {
  QStringList arguments = {QStringLiteral("--subject"), offer.subject,
                           QStringLiteral("--body"),    offer.body,
                           QStringLiteral("--attach"),  offer.archive_file};
  // With an empty recipient no address is passed, so the mail program opens without one.
  if (!offer.recipient.isEmpty()) arguments << offer.recipient;
  return arguments;
}

QString MailNotStartedMessage(const SendOffer& offer, const QString& problem) {
  // %1 is the problem text, %2 the recipient or, when it is empty, the phrase "the database
  // administrator", and %3 the archive path.
  return QStringLiteral(
             "The mail program could not be opened: %1. Write the email to %2 yourself and "
             "attach the file; its name is on the clipboard, to paste with CTRL+V\r\n\r\nThe "
             "file to send is %3")
      .arg(problem,
           offer.recipient.isEmpty() ? QStringLiteral("the database administrator")
                                     : offer.recipient,
           offer.archive_file);
}

}  // namespace tolvane::exchange
