// A library in the statistics library's place that has none of its exports.
extern "C" __attribute__((visibility("default"))) int NotAStatisticsExport() { return 0; }
