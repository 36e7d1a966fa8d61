// Both registries must exist before anything that holds references and must
// outlive it: a program-wide list calls this in its own initialiser, so the
// registries are built first and, at exit, destroyed last (images last).
#pragma once

void initAssetCaches();
