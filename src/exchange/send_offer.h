#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tolvane::exchange {

// What the send offer asks, hands over and shows; the window layer does the showing.
struct SendOffer {
  QString question;
  QString subject;
  QString body;
  QString archive_file;  // native separators
  QString recipient;     // may be empty
  QString closing;
};

// The offer for the archive in `exchange_folder`, sent by `user` at `now`.
SendOffer MakeSendOffer(const QString& exchange_folder, const QString& user, const QDateTime& now,
                        const QString& recipient, int major_version, int revision);

// The arguments of xdg-email for an offer: subject, body, attachment and, when there is one,
// the recipient.
QStringList MailArguments(const SendOffer& offer);

// What is shown in place of the offer's closing when the mail program could not be started
// (`problem` says why): the file to send is named and on the clipboard all the same.
QString MailNotStartedMessage(const SendOffer& offer, const QString& problem);

}  // namespace tolvane::exchange
