// Read by ThreadSanitizer when the tests are built with it. Qt's image code
// hands work to Qt's own thread pool, whose locking lives in the Qt libraries;
// those are not instrumented, so TSan cannot see it and reports races between
// Qt's threads. Races in our code are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
