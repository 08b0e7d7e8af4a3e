#pragma once

#include "platform/UserDefaults.h"
#include "shell/ShellKeys.h"

// The editor's line spacing as the application sets it on a large screen.
inline constexpr double EditorLineSpacing = 10.3;

// The writing aids the editor benchmarks open a text with: paragraph numbers, lined paper, the
// block caret and the editor's line spacing always; the live word count, and typewriter scrolling
// with the reading time, as asked.
inline void setWritingAids(bool liveWordCount, bool typewriterAndReadingTime) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setBool(shell::EnableParagraphNumberKey, true);
    defaults.setBool(shell::EnableLinedPaperKey, true);
    defaults.setDouble(shell::LineHeightMultipleDefaultsKey, EditorLineSpacing);
    defaults.setBool(shell::BlockCursorEnabled, true);
    defaults.setBool(shell::EnableLiveWordCountMode, liveWordCount);
    defaults.setBool(shell::EnableTypewriterMode, typewriterAndReadingTime);
    defaults.setBool(shell::ReadingTimeEnabled, typewriterAndReadingTime);
}
