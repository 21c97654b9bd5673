// A module whose thread-local data each thread gets in a dynamic TLS block,
// allocated with malloc on the thread's first access.
extern "C" {
__thread char tls_module_data[24];
char* TlsModuleData() { return tls_module_data; }
}
