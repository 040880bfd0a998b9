// A library that calls a name no library and no host list defines: the load
// check must refuse it.
extern "C" void loadcheck_NobodyDefinesThis();

extern "C" void loadcheck_CallTheOrphan() { loadcheck_NobodyDefinesThis(); }
