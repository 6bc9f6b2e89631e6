/*
 * Checks a record's values against the picture masks just before it is posted. Both datasets run
 * their base class's hook and then the shared ValidateFields, which takes the mask lines in order
 * and leaves by an exception at the first value that misses.
 */
#include "dbaccess/datasets/ww_sets.h"

#include <strings.h>

#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/picture_mask.h"

namespace dbaccess {

namespace {

// Keeps empty parts, so positions stay fixed: a line with two tabs in a row still has its validate
// flag in part 3. An empty line gives one empty part.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

}  // namespace

void TwwGridProperties::ValidateFields(TCBDataSet& DataSet) const {
    if (!ValidateWithMask) return;
    for (const std::string& line : PictureMasks) {
        const std::vector<std::string> parts = splitTabs(line);
        if (parts.size() < 2 || parts[1].empty()) continue;
        if (parts.size() >= 4 && (parts[3] == "F" || parts[3] == "f")) continue;
        std::string field = parts[0];
        // Masks may name the field with its table in front.
        if (const auto dot = field.rfind('.'); dot != std::string::npos) field = field.substr(dot + 1);
        // Names compare without regard to case. A mask for a field the dataset lacks is skipped.
        const TDSFieldNode* node = nullptr;
        for (const TDSFieldNode& n : DataSet.Fields())
            if (strcasecmp(n.Name.c_str(), field.c_str()) == 0) node = &n;
        if (!node) continue;
        // Trailing blanks are dropped first, so padding neither breaks a match nor makes a blank
        // field count as filled.
        const std::string value = TrimTrailingBlanks(DataSet.FieldAsStringRaw(node->Name));
        if (value.empty() || MatchesPictureMask(parts[1], value)) continue;
        if (OnInvalidValue) {
            OnInvalidValue(DataSet, *node);
            // Thrown even when the handler returns normally: the handler can report the value but
            // not let the post through.
            throw EAbort();
        }
        throw EDatabaseError("Field '" + node->Name + "' has an invalid value");
    }
}

void TwwCBTSet::DoBeforePost() {
    TCBTableSet::DoBeforePost();
    ValidateFields(*this);
}

void TwwCBQSet::DoBeforePost() {
    TCBQuerySet::DoBeforePost();
    ValidateFields(*this);
}

}  // namespace dbaccess
