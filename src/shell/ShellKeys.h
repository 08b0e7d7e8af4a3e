#pragma once

#include <QString>

namespace shell {

// The user-defaults keys of the shell; each value is the key's own name.

inline const QString AllCapsHeadingsDefaultsKey = QStringLiteral("AllCapsHeadingsDefaultsKey");
inline const QString DetectLinksDefaultsKey = QStringLiteral("DetectLinksDefaultsKey");
inline const QString DarkNightKeyboard = QStringLiteral("DarkNightKeyboard");
inline const QString NightModeStatusBar = QStringLiteral("NightModeStatusBar");
inline const QString BlockCursorEnabled = QStringLiteral("BlockCursorEnabled");
inline const QString ReadingTimeEnabled = QStringLiteral("ReadingTimeEnabled");
inline const QString EnableLinedPaperKey = QStringLiteral("EnableLinedPaperKey");
inline const QString EnableParagraphNumberKey = QStringLiteral("EnableParagraphNumberKey");
inline const QString EnableSynAntRhysKey = QStringLiteral("EnableSynAntRhysKey");
inline const QString EnableTypewriterMode = QStringLiteral("EnableTypewriterMode");
inline const QString EnableLiveWordCountMode = QStringLiteral("EnableLiveWordCountMode");
inline const QString DraggableScrollerDefaultsKey = QStringLiteral("DraggableScrollerDefaultsKey");
inline const QString AutocorrectionTypeDefaultsKey =
    QStringLiteral("AutocorrectionTypeDefaultsKey");
inline const QString DocumentBrowserStyleDefaultsKey =
    QStringLiteral("DocumentBrowserStyleDefaultsKey");
inline const QString SecondaryBrightnessDefaultsKey =
    QStringLiteral("SecondaryBrightnessDefaultsKey");
inline const QString InkColorDefaultsKey = QStringLiteral("InkColorDefaultsKey");
inline const QString DarkInkColorDefaultsKey = QStringLiteral("DarkInkColorDefaultsKey");
inline const QString PaperColorDefaultsKey = QStringLiteral("PaperColorDefaultsKey");
inline const QString DarkPaperColorDefaultsKey = QStringLiteral("DarkPaperColorDefaultsKey");
inline const QString DarkCursorTintColorDefaultsKey =
    QStringLiteral("DarkCursorTintColorDefaultsKey");
inline const QString CursorTintColorDefaultsKey = QStringLiteral("CursorTintColorDefaultsKey");
inline const QString LinedPaperColorDefaultsKey = QStringLiteral("LinedPaperColorDefaultsKey");
inline const QString DarkLinedPaperColorDefaultsKey =
    QStringLiteral("DarkLinedPaperColorDefaultsKey");
inline const QString ShowStatusBarDefaultsKey = QStringLiteral("ShowStatusBarDefaultsKey");
inline const QString ScrollsHeadingsDefaultsKey = QStringLiteral("ScrollsHeadingsDefaultsKey");
inline const QString SystemDarkModeOption = QStringLiteral("SystemDarkModeOption");
inline const QString TintDocumentBrowserDefaultsKey =
    QStringLiteral("TintDocumentBrowserDefaultsKey");
inline const QString ShowFileExtensionsDefaultsKey =
    QStringLiteral("ShowFileExtensionsDefaultsKey");
inline const QString SortByDefaultsKey = QStringLiteral("SortByDefaultsKey");
inline const QString TextRightToLeftDefaultsKey = QStringLiteral("TextRightToLeftDefaultsKey");
inline const QString FontNameDefaultsKey = QStringLiteral("FontNameDefaultsKey");
inline const QString FontSizeDefaultsKey = QStringLiteral("FontSizeDefaultsKey");
inline const QString TextFileDefaultExtensionDefaultsAKey =
    QStringLiteral("TextFileDefaultExtensionDefaultsAKey");
inline const QString ExtendedKeyboardDefaultsKey = QStringLiteral("ExtendedKeyboardDefaultsKey");
inline const QString ExtendedKeyboardKeysDefaultsKey =
    QStringLiteral("ExtendedKeyboardKeysDefaultsKey");
inline const QString ShowIconBadgeNumberDefaultsKey =
    QStringLiteral("ShowIconBadgeNumberDefaultsKey");
inline const QString LineHeightMultipleDefaultsKey =
    QStringLiteral("LineHeightMultipleDefaultsKey");
inline const QString SpaceMarginMultipleDefaultsKey =
    QStringLiteral("SpaceMarginMultipleDefaultsKey");
inline const QString TintCursorDefaultsKey = QStringLiteral("TintCursorDefaultsKey");
inline const QString TextExpanderEnabledDefaultsKey =
    QStringLiteral("TextExpanderEnabledDefaultsKey");
inline const QString SortFoldersDefaultsKey = QStringLiteral("SortFoldersDefaultsKey");
inline const QString LockOrientationDefaultsKey = QStringLiteral("LockOrientationDefaultsKey");
inline const QString LockedOrientationDefaultsKey = QStringLiteral("LockedOrientationDefaultsKey");
inline const QString OpenDocumentContentOffsetDefaultsKey =
    QStringLiteral("OpenDocumentContentOffsetDefaultsKey");
inline const QString DocumentFocusModeDefaultsKey = QStringLiteral("DocumentFocusModeDefaultsKey");
inline const QString ChangeTintColor = QStringLiteral("ChangeTintColor");
inline const QString PasscodeTimeoutDefaultsKey = QStringLiteral("PasscodeTimeoutDefaultsKey");
inline const QString PasscodeEnableDefaultsKey = QStringLiteral("PasscodeEnableDefaultsKey");
inline const QString LastLaunchedVersionKey = QStringLiteral("LastLaunchedVersionKey");
inline const QString LastTimeGoneDefaultsKey = QStringLiteral("LastTimeGoneDefaultsKey");

// Notifications posted by the root controller; each value is its own name.

inline const QString ApplicationViewWillRotateNotification =
    QStringLiteral("ApplicationViewWillRotateNotification");
inline const QString DropboxLoginSuccessNotification =
    QStringLiteral("DropboxLoginSuccessNotification");
inline const QString ToOrientationKey = QStringLiteral("ToOrientation");

} // namespace shell
