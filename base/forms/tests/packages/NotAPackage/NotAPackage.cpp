// A shared library that is not a package: it exports no package function.
extern "C" __attribute__((visibility("default"))) int NotAPackageAnswer()
{
    return 42;
}
