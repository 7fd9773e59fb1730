// Internal calls of the managed asset-bundle classes; filled in below.

void RegisterAssetBundleInternalCalls() {}
