// Sanitizer defaults for programs that load libsmbclient; linked into each such
// executable, since the sanitizers look these up there once.
#ifdef __SANITIZE_ADDRESS__
// libsmbclient's debug setup keeps a talloc copy of its log file name
// (debug_set_logfile) until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libtalloc.so\n";
}
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
#ifdef __SANITIZE_THREAD__
// tdb's lock-timeout signal handler (libsmbclient's name cache) leaves errno changed.
extern "C" const char* __tsan_default_suppressions()
{
    return "signal:libtdb.so.1\n";
}
#endif
