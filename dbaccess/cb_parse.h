// The argument-line parser: splits KEYWORD(argument, argument, ...) into a
// keyword and typed arguments. The structure dictionary reads its file with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dbaccess {

class TCBParse;

class TArgument {
public:
    TArgument(TCBParse* owner, std::string text, bool quoted, int index)
        : Owner(owner), Text(std::move(text)), Quoted(quoted), Index(index) {}

    // 'C' one quoted character, 'S' quoted text, 'L' TRUE/FALSE, 'I' integer, 'U' other.
    char ArgType() const;
    bool AsBoolean() const;
    // Text of type I that is no valid integer throws the integer conversion's
    // error (platform::delphi::EConvertError), not ECBParseError.
    int AsInteger() const;
    void AsString(std::string& Text) const;
    std::string AsString() const;
    char AsChar() const;

    TCBParse* Owner;
    std::string Text;
    bool Quoted;
    int Index;
};

class TCBParse {
public:
    int ErrorCode = 0;
    bool RaiseErrors = true;
    std::string Line;
    std::string Keyword;
    std::vector<std::unique_ptr<TArgument>> Arguments;

    void SetLine(const std::string& line);
    void Parse();
    void GetKeyword(std::string& Text) const;
    std::string GetKeyword() const;
    // 1-based; nullptr (after error 6) when there is no such argument.
    TArgument* GetArgument(int N);
    int ArgumentCount() const { return static_cast<int>(Arguments.size()); }
    void Clear();

    // Notes the error and raises ECBParseError when RaiseErrors is set.
    void Error(int code, const std::string& text);
};

}  // namespace dbaccess
