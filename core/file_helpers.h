// Small file and folder helpers: status words that outside programs leave,
// folder tests and clean-ups, temporary names, and two text helpers.
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace core {

// The first line of a text file, trimmed, upper-cased and cut before its
// first blank; "" when the file is missing, empty or unreadable.
void ReadFirstWordOfFile(const std::string& fileName, std::string& word);

// True when folder is "", does not exist, or holds no entry.
bool IsDirectoryEmpty(const std::string& folder);
// As IsDirectoryEmpty, but subfolders do not count.
bool FolderHasNoFiles(const std::string& folder);

// Deletes the plain files of folder whose names match mask ("" or "*.*":
// all; '*' and '?' as wildcards, case ignored); hidden files (a leading dot)
// are left. True when the folder does not exist or every match was deleted.
bool DeleteFolderFiles(std::string_view folder, std::string_view mask);

// The temporary files "temp" + 4 digits + "." + extension of folder: without
// moveFolder those with extension "tmp" or three digits whose day of change
// lies more than 90 days before today are deleted; with moveFolder those
// with extension "tmp" are moved there, whatever their age, under their own
// name or, when that is taken, with the first free extension 001 to 999.
void CleanUpTempFiles(const std::string& folder, const std::string& moveFolder);

// The first "dyna" + four digits (from dyna0001) with no .dbf in folder; a
// leftover .mdx of that name is deleted. "" when the folder cannot hold one.
void GetFreeDynaTableName(const std::string& folder, std::string& name);

// Removes every single '&' and turns "&&" into "&".
void StripAmpersands(std::string_view text, std::string& result);

// "YYYYMMDD", or eight blanks for date 0.
void FormatDateYYYYMMDD(std::string& text, platform::delphi::TDateTime date);

}  // namespace core
