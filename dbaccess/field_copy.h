// The common-field copy between two open tables: the plan of which field
// goes where and how, and the copy of one row along it. TCBTable's appends
// from another file and the structure update library both copy this way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine4.h"

namespace dbaccess {

enum class FieldCopyKind {
    asStored,  // the stored bytes (same type and width)
    number,    // the value, formatted to the target's width and decimals
    memo,      // the memo text
    convert,   // the engine's conversion between types
};

struct FieldCopyPair {
    FIELD4 to = 0, from = 0;
    FieldCopyKind how = FieldCopyKind::asStored;
    int width = 0, decimals = 0;
    char fromType = 'C';
};

enum class FieldMatch {
    // Every field of the target that the source has with the same type, in
    // the target's order; numbers of another width (or all numbers, with
    // numbersByValue) go by value.
    sameTypeInTargetOrder,
    // Every field of the source that the target has by name, whatever its
    // type, in the source's order.
    byNameInSourceOrder,
};

// c4 is the context of both tables: a field looked up and missing leaves
// no error code behind.
std::vector<FieldCopyPair> PlanCommonFields(CODE4 c4, DATA4 from, DATA4 to, FieldMatch match,
                                            bool numbersByValue = false);

struct FieldCopyFailure {
    std::string field;  // the target field
    bool tooWide = false;  // the value does not fit the field (else: the write failed)
    std::string value;  // the source's value, as stored (trailing blanks aside)
};

// Copies the current record of the source into the target's record buffer.
// With setAside, a value that does not fit is listed there and the copy goes
// on: a number leaves its field blank, a text keeps what fits.
std::optional<FieldCopyFailure> CopyRowFields(const std::vector<FieldCopyPair>& plan,
                                              std::vector<FieldCopyFailure>* setAside = nullptr);

}  // namespace dbaccess
