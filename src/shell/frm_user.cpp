/*
 * The sign-in dialog, plus two helpers other windows also use: FillUserList refills a user combo
 * box from the main store while keeping the typed text, and FindOrganization looks up one name
 * quietly. The dialog draws its own seedling picture when it is built. Load starts the session and
 * fills the list. Every key release in the name box, and every pick from its list, shows the
 * organization for the exact text. OK looks the name up again and signs in only when the read
 * succeeded and found a user; Cancel writes the settings and ends.
 */
#include "shell/frm_user.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

#include "records/users.h"
#include "store/error_reports.h"
#include "ui_frmUser.h"

namespace tolvane::shell {
namespace {

// A floor for the fixed size: expandedTo keeps the larger of it and sizeHint in each dimension
// separately.
constexpr QSize kMinimumSize(700, 330);

// A leaf from `base` to `tip`, `width` wide at its broadest, with the outline of two curves.
QPainterPath Leaf(QPointF base, QPointF tip, qreal width) {
  const QPointF along = tip - base;
  const QLineF axis(base, tip);
  const QPointF across = QPointF(-along.y(), along.x()) / axis.length() * width / 2;
  QPainterPath leaf(base);
  leaf.cubicTo(base + along * 0.15 + across * 1.3, base + along * 0.7 + across * 0.9, tip);
  leaf.cubicTo(base + along * 0.7 - across * 0.9, base + along * 0.15 - across * 1.3, base);
  return leaf;
}

// The gradient runs along the leaf from base to tip. The midrib stops at 92% of the axis, so it
// ends short of the point. Pen and brush are left changed for the caller.
void PaintLeaf(QPainter& painter, QPointF base, QPointF tip, qreal width) {
  QLinearGradient green(base, tip);
  green.setColorAt(0, QColor(58, 128, 62));
  green.setColorAt(1, QColor(132, 190, 104));
  painter.setPen(QPen(QColor(40, 96, 46), 1.2));
  painter.setBrush(green);
  painter.drawPath(Leaf(base, tip, width));
  painter.setPen(QPen(QColor(220, 240, 200, 170), 1.0));
  painter.drawLine(base, base + (tip - base) * 0.92);
}

// The decoration of the sign-in window: a seedling rising from a split seed in the soil,
// under a soft green sky. Drawn here so the program needs no picture file.
QPixmap SeedlingPicture(const QSize& size) {
  // Every coordinate is a fraction of the width or height, so the drawing scales with the
  // requested size; at 350 by 330, for example, the stem's root sits at (175, 277.2). The sky
  // covers the whole pixmap, so its initial content never shows.
  QPixmap picture(size);
  const qreal w = size.width();
  const qreal h = size.height();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(236, 246, 230));
  sky.setColorAt(0.7, QColor(196, 226, 182));
  sky.setColorAt(1, QColor(150, 196, 132));
  painter.fillRect(QRectF(0, 0, w, h), sky);

  // Fully transparent at its radius, so the glow fades into the sky without an edge.
  QRadialGradient glow(QPointF(w * 0.74, h * 0.2), w * 0.4);
  glow.setColorAt(0, QColor(255, 253, 228, 200));
  glow.setColorAt(1, QColor(255, 253, 228, 0));
  painter.fillRect(QRectF(0, 0, w, h), glow);

  // The upper edge is a gentle curve from 82% down the left side to 81% down the right side; the
  // path then closes along the bottom.
  QPainterPath soil(QPointF(0, h * 0.82));
  soil.cubicTo(QPointF(w * 0.3, h * 0.78), QPointF(w * 0.7, h * 0.88), QPointF(w, h * 0.81));
  soil.lineTo(w, h);
  soil.lineTo(0, h);
  soil.closeSubpath();
  QLinearGradient earth(0, h * 0.8, 0, h);
  earth.setColorAt(0, QColor(124, 100, 70));
  earth.setColorAt(1, QColor(84, 66, 46));
  painter.setPen(Qt::NoPen);
  painter.setBrush(earth);
  painter.drawPath(soil);

  // A few seeds resting in the soil.
  painter.setBrush(QColor(200, 170, 112));
  // Each seed is translated to its place and then rotated about its own centre by x times 140
  // degrees (0.18 gives 25.2 degrees). save and restore keep the transforms from piling up.
  const QPointF seeds[] = {{0.18, 0.9}, {0.3, 0.95}, {0.74, 0.93}, {0.86, 0.89}};
  for (const QPointF& seed : seeds) {
    painter.save();
    painter.translate(w * seed.x(), h * seed.y());
    painter.rotate(seed.x() * 140);
    painter.drawEllipse(QRectF(-w * 0.018, -h * 0.01, w * 0.036, h * 0.02));
    painter.restore();
  }

  // The stem, then the two seed leaves and a young leaf at the top.
  const QPointF root(w * 0.5, h * 0.84);
  // The leaf widths come from the height while positions come from both dimensions, so the leaves
  // widen only as the picture grows taller.
  const QPointF crown(w * 0.47, h * 0.42);
  QPainterPath stem(root);
  stem.cubicTo(QPointF(w * 0.53, h * 0.7), QPointF(w * 0.44, h * 0.56), crown);
  // NoBrush keeps the stem's curve from being filled as a closed shape.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(70, 130, 60), w * 0.018, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(stem);
  PaintLeaf(painter, QPointF(w * 0.485, h * 0.58), QPointF(w * 0.2, h * 0.46), h * 0.11);
  PaintLeaf(painter, QPointF(w * 0.49, h * 0.5), QPointF(w * 0.8, h * 0.36), h * 0.12);
  PaintLeaf(painter, crown, QPointF(w * 0.53, h * 0.2), h * 0.07);

  // The split seed coat at the foot of the stem.
  painter.setPen(QPen(QColor(120, 92, 52), 1.0));
  // The brush and pen are set again because PaintLeaf left its own. The chord's angles are in
  // sixteenths of a degree, and 0 to 180 degrees is the upper half, so the coat opens upward
  // around the stem's foot.
  painter.setBrush(QColor(214, 184, 124));
  painter.drawChord(QRectF(root.x() - w * 0.05, root.y() - h * 0.03, w * 0.1, h * 0.07), 0,
                    180 * 16);
  return picture;
}

// Moves the window so that its own centre lands on the centre of the screen's available area; with
// no screen it stays where it is.
void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
}

}  // namespace

// The typed text is read before clear(), which would lose it. The lookup is exact and
// case-sensitive; when the text is not listed it gives -1, so no entry is selected. setEditText
// then restores the text either way.
void FillUserList(core::Session& session, QComboBox& users, const QString& exclusion) {
  const QString typed = users.currentText();
  users.clear();
  store::Connection& main = session.main();
  if (const auto listed = records::Users(main).List()) {
    for (const records::UserRecord& user : *listed) {
      if (user.name != exclusion) users.addItem(user.name);
    }
  } else {
    store::ReportMainErrors(session.prompter(), main);
  }
  users.setCurrentIndex(users.findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive));
  users.setEditText(typed);
}

// No failure flag is passed, so a store that cannot be read and an unknown name both give nothing.
std::optional<QString> FindOrganization(core::Session& session, const QString& name) {
  const auto user = records::Users(session.main()).Find(name);
  if (!user) return std::nullopt;
  return user->organization;
}

FrmUser::FrmUser(core::Session& session, QWidget* parent)
    : QDialog(parent), session_(session), ui_(std::make_unique<Ui::FrmUser>()) {
  ui_->setupUi(this);
  // With CustomizeWindowHint only the title and the close button are kept; the fixed-size hint
  // leaves no resize frame on Windows.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The organization shown follows the exact text typed, so nothing may complete it.
  ui_->cmbUsers->setCompleter(nullptr);
  // The filter sits on the combo and on its line edit, since key releases of an editable combo may
  // reach either one.
  ui_->cmbUsers->installEventFilter(this);
  ui_->cmbUsers->lineEdit()->installEventFilter(this);
  setFixedSize(sizeHint().expandedTo(kMinimumSize));
  // The size is fixed before the picture is drawn, so the picture is half the final width and the
  // full height.
  ui_->Image1->setPixmap(SeedlingPicture(QSize(width() / 2, height())));

  connect(ui_->cmbUsers, &QComboBox::activated, this, &FrmUser::cmbUsers_Click);
  connect(ui_->cmdAdd, &QPushButton::clicked, this, &FrmUser::cmdAdd_Click);
  connect(ui_->cmdOK, &QPushButton::clicked, this, &FrmUser::cmdOK_Click);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &FrmUser::cmdCancel_Click);
}

FrmUser::~FrmUser() = default;

// StartUp must run before the session's user is read. The last user goes into the box before
// FillUserList, which keeps typed text, so the name survives the refill.
void FrmUser::Load() {
  CentreOnScreen(*this);
  session_.StartUp();
  if (!session_.user().name.isEmpty()) {
    ui_->cmbUsers->setEditText(session_.user().name);
    ui_->txtOrganization->setText(session_.user().organization);
  }
  FillUserList(session_, *ui_->cmbUsers, {});
}

void FrmUser::cmbUsers_Click() {
  // An unknown name or a read failure leaves the organization box empty.
  ui_->txtOrganization->setText(
      FindOrganization(session_, ui_->cmbUsers->currentText()).value_or(QString()));
}

void FrmUser::cmbUsers_KeyUp() {
  // Clearing first leaves the box empty while the text matches no user.
  ui_->txtOrganization->clear();
  if (const auto organization = FindOrganization(session_, ui_->cmbUsers->currentText())) {
    ui_->txtOrganization->setText(*organization);
  }
}

void FrmUser::cmdAdd_Click() { emit AddUserRequested(); }

void FrmUser::cmdOK_Click() {
  // The name is looked up as typed; the store decides what matches.
  const QString typed = ui_->cmbUsers->currentText();
  store::Connection& main = session_.main();
  bool failed = false;
  // The failure flag tells a read error apart from an unknown name; the two get different
  // messages.
  const std::optional<records::UserRecord> user = records::Users(main).Find(typed, &failed);
  if (failed) {
    // Also a main store that could not be opened at start-up: say so and stay.
    store::ReportMainErrors(session_.prompter(), main);
    return;
  }
  if (!user) {
    session_.prompter().Notify(
        store::Prompter::Kind::kWarning,
        QStringLiteral("The user name '") + typed + QStringLiteral("' is unknown, please change"));
    return;
  }
  // The stored name is what gets signed in, which can differ from the typed text when the store
  // matches names loosely.
  session_.SignIn({user->name, user->guid, user->organization});
  emit SignedIn();
}

// The settings are written before Ended, and the dialog closes last.
void FrmUser::cmdCancel_Click() {
  session_.SaveSettings();
  emit Ended();
  close();
}

QComboBox& FrmUser::users_box() { return *ui_->cmbUsers; }

QLineEdit& FrmUser::organization_box() { return *ui_->txtOrganization; }

void FrmUser::RefillUserList() { FillUserList(session_, *ui_->cmbUsers, {}); }

bool FrmUser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease &&
      (watched == ui_->cmbUsers || watched == ui_->cmbUsers->lineEdit())) {
    // The key's press has already changed the text by the time its release comes.
    const bool handled = QDialog::eventFilter(watched, event);
    cmbUsers_KeyUp();
    return handled;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tolvane::shell
