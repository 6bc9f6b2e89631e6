// A test hook called before every row a data source writes (a changed
// record flushed, an append ended), so that kill tests of the layers above
// can stop the program between any two row writes. None is set in the
// program.
#pragma once

namespace dbaccess::testing {

using RowWriteHook = void (*)();
void SetRowWriteHook(RowWriteHook hook);

}  // namespace dbaccess::testing
