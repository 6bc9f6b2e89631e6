/*
 * Copies the fields two tables have in common, in two stages. PlanCommonFields looks fields up by
 * name once and settles how each pair is to be copied; CopyRowFields then follows that plan for
 * the current record, as often as the caller likes. The plan holds field handles of both tables,
 * so it is of use only while both stay open. Values that do not fit are kept apart from failed
 * writes, because the caller may choose to go on after the former.
 */
#include "dbaccess/field_copy.h"

#include <string_view>
#include <utility>

#include "dbaccess/cb_values.h"

namespace dbaccess {
namespace {

bool isMemo(int type) { return type == 'B' || type == 'G' || type == 'M'; }

// Returns a view into the given text, not a copy, so it holds only as long as that buffer is
// unchanged.
std::string_view rightTrimmed(const char* text, std::size_t len) {
    std::string_view s(text, len);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// Builds the value for a failure report. Leading blanks go too, so a right-aligned number such as
// "   12.50" is reported as "12.50". The result is a copy and outlives the source's record buffer.
std::string sourceText(const FieldCopyPair& p) {
    const std::string_view text = isMemo(p.fromType) ? rightTrimmed(f4memoStr(p.from), f4memoLen(p.from))
                                                     : rightTrimmed(f4str(p.from), f4len(p.from));
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    return std::string(trimmed);
}

}  // namespace

std::vector<FieldCopyPair> PlanCommonFields(CODE4 c4, DATA4 from, DATA4 to, FieldMatch match, bool numbersByValue) {
    std::vector<FieldCopyPair> plan;
    if (match == FieldMatch::sameTypeInTargetOrder) {
        const int count = d4numFields(to);
        for (int j = 1; j <= count; ++j) {
            const FIELD4 t = d4fieldJ(to, j);
            const FIELD4 f = d4field(from, f4name(t));
            // The error code is cleared before the pair is skipped, since a missing field is an
            // expected case here and must not make later engine calls look failed.
            if (!f) code4errorCode(c4, 0);
            if (!f || f4type(f) != f4type(t)) continue;
            const char type = static_cast<char>(f4type(t));
            FieldCopyKind how = FieldCopyKind::asStored;
            if (isMemo(type)) {
                how = FieldCopyKind::memo;
            } else if (type == 'F' || type == 'I' || type == 'N') {
                // Stored digits can be taken over only if width and decimals both agree. Going
                // from width 10 with 2 decimals to width 8 with 2 decimals has to format the value
                // anew.
                const bool same = f4len(t) == f4len(f) && f4decimals(t) == f4decimals(f);
                how = (numbersByValue || !same) ? FieldCopyKind::number : FieldCopyKind::asStored;
            }
            plan.push_back(FieldCopyPair{t, f, how, static_cast<int>(f4len(t)), f4decimals(t), type});
        }
        return plan;
    }
    const int count = d4numFields(from);
    for (int j = 1; j <= count; ++j) {
        const FIELD4 f = d4fieldJ(from, j);
        const FIELD4 t = d4field(to, f4name(f));
        if (!t) {
            code4errorCode(c4, 0);
            continue;
        }
        const char type = static_cast<char>(f4type(f));
        // The memo copy needs a memo on both sides; a memo going into a character field, or the
        // reverse, takes the engine's conversion.
        const FieldCopyKind how = isMemo(type) && isMemo(f4type(t)) ? FieldCopyKind::memo : FieldCopyKind::convert;
        plan.push_back(FieldCopyPair{t, f, how, static_cast<int>(f4len(t)), f4decimals(t), type});
    }
    return plan;
}

// Returns nothing when the row went through. On a failure it stops at that field, and the fields
// before it in the plan have already been changed in the target's buffer.
std::optional<FieldCopyFailure> CopyRowFields(const std::vector<FieldCopyPair>& plan,
                                              std::vector<FieldCopyFailure>* setAside) {
    for (const FieldCopyPair& p : plan) {
        int result = 0;
        bool tooWide = false;
        switch (p.how) {
            case FieldCopyKind::memo:
                result = f4memoAssignN(p.to, f4memoStr(p.from), f4memoLen(p.from));
                break;
            case FieldCopyKind::asStored:
                result = f4assignN(p.to, f4str(p.from), static_cast<unsigned>(f4len(p.from)));
                break;
            case FieldCopyKind::number: {
                const std::string image =
                    FloatToField(p.width, p.decimals, NumberFromDbfText(std::string_view(f4str(p.from), f4len(p.from))));
                // Checked before writing, so a number is never cut: an image of 1234.50 has seven
                // characters and is refused by a field of width 5.
                if (static_cast<int>(image.size()) > p.width)
                    tooWide = true;
                else
                    result = f4assignN(p.to, image.data(), static_cast<unsigned>(image.size()));
                break;
            }
            case FieldCopyKind::convert: {
                result = f4assignField(p.to, p.from);
                if (result == e4numeric) {
                    tooWide = true;
                    // Cleared so that the test at the end of the loop does not take a value that
                    // is too wide for a failed write.
                    result = 0;
                } else if (result >= 0 && f4type(p.to) == 'C' && (p.fromType == 'C' || isMemo(p.fromType))) {
                    // A text cut to a narrower field has lost part of its value.
                    const std::string_view was = isMemo(p.fromType)
                                                     ? rightTrimmed(f4memoStr(p.from), f4memoLen(p.from))
                                                     : rightTrimmed(f4str(p.from), f4len(p.from));
                    // Measured without trailing blanks: an 8-letter name in a field of width 20
                    // fits a target of width 8, but is too wide for one of width 6.
                    tooWide = was.size() > static_cast<std::size_t>(p.width);
                }
                break;
            }
        }
        if (tooWide) {
            FieldCopyFailure failure{f4name(p.to), true, sourceText(p)};
            // Without a list to collect into, the first value that does not fit ends the copy.
            if (!setAside) return failure;
            // A number that does not fit leaves its field blank.
            if (f4type(p.to) != 'C' && !isMemo(static_cast<char>(f4type(p.to)))) {
                const std::string blank(static_cast<std::size_t>(p.width), ' ');
                // Replaces the earlier result, so a failure to write the blanks is still caught
                // below.
                result = f4assignN(p.to, blank.data(), static_cast<unsigned>(blank.size()));
            }
            setAside->push_back(std::move(failure));
        }
        // A failed write ends the copy even when setAside is given; only values that are too wide
        // are set aside.
        if (result < 0) return FieldCopyFailure{f4name(p.to), false, {}};
    }
    return std::nullopt;
}

}  // namespace dbaccess
