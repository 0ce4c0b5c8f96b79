# Fuzz targets of the parsers, one racing_fuzz_target() each:
#   racing_fuzz_target(<name> SOURCES <entry point .cpp> LIBS <libraries> SEEDS <files or folders>)
# Seeds may be folders of the generated sample data (${RACING_SAMPLE_ROOT}) or tests/fixtures.
