#include "editor/keyboard/KeyboardAccessoryView.h"

#include "editor/keyboard/KeyboardArtwork.h"
#include "editor/keyboard/KeyboardButton.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "platform/ui/text/TextView.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/views/ViewNotifications.h"
#include "shell/views/ViewSettings.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <qdrawutil.h>

#include <cmath>

namespace editor {

namespace {

const QString ChangeSecondaryKeyboardFont = QStringLiteral("ChangeSecondaryKeyboardFont");
// The longer side, in pixels, of the screens that get the large pad's keys.
constexpr int LargePadScreenPixels = 2732;

QString artworkName(const char *stem, bool dark) {
    return QString::fromLatin1(stem) + (dark ? QStringLiteral("B.png") : QStringLiteral(".png"));
}

QFont systemFont(double pointSize) {
    QFont font;
    font.setPointSizeF(pointSize);
    return font;
}

bool isSurrogatePair(const QString &text, qsizetype at) {
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
           text[at].isLowSurrogate();
}

bool isInsideLineBreak(const QString &text, qsizetype at) {
    return at > 0 && at < text.size() && text[at - 1] == QLatin1Char('\r') &&
           text[at] == QLatin1Char('\n');
}

} // namespace

KeyboardAccessoryView::KeyboardAccessoryView(QWidget *parent)
    : QWidget(parent) {
    platform::UserDefaults::standard().registerDefaults({{ChangeSecondaryKeyboardFont, false}});
    setObjectName(QStringLiteral("KeyboardAccessoryView"));
    m_dark = darkKeyboardWanted();
    m_background = KeyboardArtwork::image(artworkName("keyboardbackground", m_dark));
    resize(sizeThatFits(size(), orientation()));

    KeyboardButton *tab = buttonWith(QStringLiteral("tab"), false, false);
    tab->setTag(KeyboardButton::TabKey);
    tab->setKeyFont(systemFont(19));
    tab->resize(int(KeyboardRowLayout::rounded(1.5 * tab->sizeHint().width())),
                tab->sizeHint().height());
    m_rowViews << tab;

    const QString list =
        platform::UserDefaults::standard().stringForKey(shell::ExtendedKeyboardKeysDefaultsKey);
    for (const QString &title : keyTitles(list)) {
        KeyboardButton *key = buttonWith(title, false, false);
        key->setTag(KeyboardButton::CharacterKey);
        m_rowViews << key;
    }

    if (platform::Device::isPad()) {
        KeyboardButton *left = buttonWith(QString(), false, true);
        left->setPicture(KeyboardArtwork::image(artworkName("LeftArrow", m_dark)));
        left->setTag(KeyboardButton::LeftKey);
        left->setKeyFont(systemFont(14));
        left->setAccessibleName(tr("Left"));
        m_rowViews << left;

        auto *divider = new QLabel(this);
        const QImage line = KeyboardArtwork::image(artworkName("keydivider", m_dark));
        divider->setPixmap(QPixmap::fromImage(line));
        divider->setScaledContents(true);
        divider->resize(line.width(), height());
        m_rowViews << divider;

        KeyboardButton *right = buttonWith(QString(), true, false);
        right->setPicture(KeyboardArtwork::image(artworkName("RightArrow", m_dark)));
        right->setTag(KeyboardButton::RightKey);
        right->setKeyFont(systemFont(14));
        right->setAccessibleName(tr("Right"));
        m_rowViews << right;
    }

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, shell::KeyboardWillShowNotification,
                       [this](const platform::Notification &) { followHardwareKeyboard(); });
    center.addObserver(this, shell::ApplicationViewWillRotateNotification,
                       [this](const platform::Notification &notification) {
                           const int to =
                               notification.userInfo.value(shell::ToOrientationKey).toInt();
                           rotate(to == 1 || to == 2 ? KeyboardRowLayout::Orientation::Portrait
                                                     : KeyboardRowLayout::Orientation::Landscape);
                       });
    layoutSubviews();
}

KeyboardAccessoryView::~KeyboardAccessoryView() {
    if (m_host)
        setHostVisible(m_host, true);
}

bool KeyboardAccessoryView::darkKeyboardWanted() {
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(shell::DarkNightKeyboard))
        return true;
    return platform::Device::hasDarkAppearance() &&
           platform::Device::systemAppearance() == platform::Device::Appearance::Dark &&
           defaults.boolForKey(shell::SystemDarkModeOption);
}

QStringList KeyboardAccessoryView::keyTitles(const QString &list) {
    QStringList titles;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].isHighSurrogate() && i + 1 < list.size() && list[i + 1].isLowSurrogate()) {
            titles << list.mid(i, 2);
            ++i;
        } else if (!list[i].isSurrogate()) {
            titles << QString(list[i]);
        }
    }
    return titles;
}

KeyboardRowLayout::Orientation KeyboardAccessoryView::orientation() const {
    return shell::ViewSettings::shared().deviceTraits(this).landscape
               ? KeyboardRowLayout::Orientation::Landscape
               : KeyboardRowLayout::Orientation::Portrait;
}

QSize KeyboardAccessoryView::sizeThatFits(const QSize &size,
                                          KeyboardRowLayout::Orientation orientation) const {
    const double height = KeyboardRowLayout::height(
        platform::Device::isPad(), platform::Window::viewFillsScreen(this), orientation);
    return QSize(size.width(), int(height));
}

KeyboardButton *KeyboardAccessoryView::buttonWith(const QString &title, bool cropLeft,
                                                  bool cropRight) {
    auto *key = new KeyboardButton(this);
    key->setDark(m_dark);
    QImage normal = KeyboardArtwork::image(artworkName("keybackground", m_dark));
    QImage pressed = KeyboardArtwork::image(artworkName("keypressedbackground", m_dark));
    const auto crop = [cropLeft, cropRight](const QImage &image) {
        if (cropLeft)
            return KeyboardArtwork::imageByCropping(
                image, QRect(10, 0, image.width() - 10, image.height()));
        if (cropRight)
            return KeyboardArtwork::imageByCropping(
                image, QRect(0, 0, image.width() - 10, image.height()));
        return image;
    };
    key->setBackgroundImages(crop(normal), crop(pressed));
    key->setText(title);
    key->setAccessibleName(title);
    key->resize(key->sizeHint());
    connect(key, &QAbstractButton::clicked, this, [this, key] { keyUp(key); });
    return key;
}

QList<KeyboardButton *> KeyboardAccessoryView::keys() const {
    QList<KeyboardButton *> keys;
    for (QWidget *view : m_rowViews) {
        if (auto *key = qobject_cast<KeyboardButton *>(view))
            keys << key;
    }
    return keys;
}

KeyboardRowLayout::Inputs KeyboardAccessoryView::layoutInputs() const {
    KeyboardRowLayout::Inputs inputs;
    inputs.width = width();
    inputs.height = height();
    inputs.isPad = platform::Device::isPad();
    inputs.windowFillsScreen = platform::Window::viewFillsScreen(this);
    inputs.orientation = orientation();
    if (const QScreen *display = screen()) {
        const QSize pixels = display->size() * display->devicePixelRatio();
        inputs.largePad = qMax(pixels.width(), pixels.height()) >= LargePadScreenPixels;
    }
    for (QWidget *view : m_rowViews) {
        auto *key = qobject_cast<KeyboardButton *>(view);
        if (!key) {
            inputs.keys << KeyboardRowLayout::Key::Divider;
            inputs.dividerWidth = view->width();
        } else if (key->tag() == KeyboardButton::TabKey) {
            inputs.keys << KeyboardRowLayout::Key::Tab;
        } else if (key->tag() == KeyboardButton::LeftKey) {
            inputs.keys << KeyboardRowLayout::Key::Left;
        } else if (key->tag() == KeyboardButton::RightKey) {
            inputs.keys << KeyboardRowLayout::Key::Right;
        } else {
            inputs.keys << KeyboardRowLayout::Key::Character;
        }
    }
    return inputs;
}

void KeyboardAccessoryView::layoutSubviews() {
    const bool editorFont =
        platform::UserDefaults::standard().boolForKey(ChangeSecondaryKeyboardFont);
    const QFont characterFont = editorFont ? shell::ViewSettings::shared().font() : systemFont(22);
    for (KeyboardButton *key : keys()) {
        if (key->tag() == KeyboardButton::CharacterKey)
            key->setKeyFont(characterFont);
        else if (key->tag() == KeyboardButton::TabKey)
            key->setKeyFont(systemFont(19));
        else
            key->setKeyFont(systemFont(16));
    }
    const QList<QRect> frames = KeyboardRowLayout::frames(layoutInputs());
    for (qsizetype i = 0; i < frames.size() && i < m_rowViews.size(); ++i)
        m_rowViews[i]->setGeometry(frames[i]);
    update();
}

void KeyboardAccessoryView::rotate(KeyboardRowLayout::Orientation orientation) {
    resize(sizeThatFits(size(), orientation));
    layoutSubviews();
}

void KeyboardAccessoryView::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    if (m_background.isNull())
        return;
    QPainter painter(this);
    qDrawBorderPixmap(&painter, rect(), QMargins(1, 1, 1, 1), QPixmap::fromImage(m_background));
}

void KeyboardAccessoryView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

bool KeyboardAccessoryView::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) {
        if (m_host && m_host != parentWidget())
            setHostVisible(m_host, true);
        m_host = parentWidget();
        if (m_host)
            followHardwareKeyboard();
    } else if (event->type() == QEvent::Show) {
        followHardwareKeyboard();
    }
    return QWidget::event(event);
}

bool KeyboardAccessoryView::isHardwareKeyboard() const {
    if (platform::Window *window = platform::Window::windowOf(this)) {
        if (auto *root =
                qobject_cast<shell::ApplicationViewController *>(window->rootViewController()))
            return root->isHardwareKeyboard();
    }
    return shell::ViewSettings::of(this).keyboardState().isHardwareKeyboard;
}

void KeyboardAccessoryView::followHardwareKeyboard() {
    if (m_host)
        setHostVisible(m_host, !isHardwareKeyboard());
}

void KeyboardAccessoryView::setHostVisible(QWidget *host, bool visible) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(host->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(host);
        host->setGraphicsEffect(effect);
    }
    effect->setOpacity(visible ? 1.0 : 0.0);
    host->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
}

// ---- Keys ----

void KeyboardAccessoryView::keyUp(KeyboardButton *key) {
    if (!key || !m_target)
        return;
    switch (key->tag()) {
    case KeyboardButton::RightKey:
        moveCaret(true);
        break;
    case KeyboardButton::LeftKey:
        moveCaret(false);
        break;
    case KeyboardButton::TabKey:
        insertString(QStringLiteral("\t"), m_target);
        break;
    default:
        typeCharacter(key->text());
        break;
    }
}

void KeyboardAccessoryView::moveCaret(bool forward) {
    const platform::TextRange selection = m_target->selectedRange();
    const QString text = m_target->text();
    qsizetype at = 0;
    if (forward) {
        at = qMin(selection.end() + 1, text.size());
        // Never between the halves of a character or of a CR LF line break.
        if (isSurrogatePair(text, at) || isInsideLineBreak(text, at))
            ++at;
    } else {
        at = qMax(selection.location - 1, qsizetype(0));
        if (isSurrogatePair(text, at) || isInsideLineBreak(text, at))
            --at;
    }
    m_target->setSelectedRange({at, 0});
}

void KeyboardAccessoryView::typeCharacter(const QString &character) {
    if (character.isEmpty())
        return;
    // Typed straight into the text: the clipboard keeps what the user put there.
    const platform::TextRange selection = m_target->selectedRange();
    m_target->replaceRange(selection, character);
    m_target->setSelectedRange({selection.location + character.size(), 0});
}

void KeyboardAccessoryView::insertString(const QString &string, platform::TextView *textView) {
    if (!textView)
        return;
    const platform::TextRange selection = textView->selectedRange();
    const bool scrolling = textView->isScrollEnabled();
    textView->setScrollEnabled(false);
    textView->replaceRange({selection.location, 0}, string);
    textView->setSelectedRange({selection.location + string.size(), selection.length});
    textView->setScrollEnabled(scrolling);
}

} // namespace editor
