# make test: install what is missing, build both presets, run every test, then run each fuzz target
# for FUZZ_SMOKE_SECONDS. make fuzz: run each fuzz target for FUZZ_SECONDS.
.PHONY: test deps host windows fuzz fuzz-build clean run

FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 15

test: deps host windows fuzz-build
	tools/fuzz-run $(FUZZ_SMOKE_SECONDS)

deps:
	tools/install-deps

host:
	cmake --preset host
	cmake --build --preset host
	ctest --preset host

windows:
	cmake --preset windows
	cmake --build --preset windows
	ctest --preset windows

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

fuzz: fuzz-build
	tools/fuzz-run $(FUZZ_SECONDS)

# make run: build the launcher and its library and start it under Wine (on a private Xvfb when no
# DISPLAY is set); Ctrl+C stops it and every Wine process it started.
run: deps
	cmake --preset windows
	cmake --build --preset windows --target qlvn quillvane qlvn_data
	tools/wine-run build/windows/program/qlvn.exe

clean:
	rm -rf build
