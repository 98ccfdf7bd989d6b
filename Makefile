# make test: install what is missing, build the presets, run every test, then run each fuzz target
# for FUZZ_SMOKE_SECONDS, and print what each preset ran and skipped (tools/test-summary). Every step
# runs whatever an earlier one did: each records the stage it reached in build/status/PRESET, a
# failed preset is named in the summary with the stage it failed at, and make test then exits
# non-zero. make fuzz: run each fuzz target for FUZZ_SECONDS. The windows64 preset builds the whole
# product for 64-bit Windows and runs its tests under 64-bit Wine, which every machine runs; where the
# machine runs no 32-bit program, it is what checks the product under Wine. ctest runs TEST_JOBS
# programs at a time, one per core this run may use: a Wine test program keeps about one core busy
# (its server, its X display), and more of them than cores only stretch each one's waits towards their
# time-outs.
.PHONY: test deps host windows windows64 fuzz fuzz-build fuzz-smoke clean run bench

FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 15
TEST_JOBS ?= $(shell nproc)

# $(call stage,PRESET,STAGE): the step of PRESET has reached STAGE (configure, build, tests, smoke);
# "passed" once it has ended well. A new configure drops the record of the preset's last test run.
stage = mkdir -p build/status && echo $(2) > build/status/$(1)$(if $(filter configure,$(2)), && rm -f build/$(1)/ctest-junit.xml build/$(1)/smoke.txt)

test: deps
	@rm -rf build/status
	-@$(MAKE) --no-print-directory host
	-@$(MAKE) --no-print-directory windows
	-@$(MAKE) --no-print-directory windows64
	-@$(MAKE) --no-print-directory fuzz-smoke
	tools/test-summary host windows windows64 fuzz

deps:
	tools/install-deps

host:
	@$(call stage,host,configure)
	cmake --preset host
	@$(call stage,host,build)
	cmake --build --preset host
	@$(call stage,host,tests)
	ctest --preset host -j $(TEST_JOBS)
	@$(call stage,host,passed)

# Where the machine runs no 32-bit program the 32-bit build's test programs could not run under Wine:
# it makes the product and the checks of its files, not those programs (QLVN_WINE_TESTS=OFF), and
# the windows64 preset runs them from the same sources.
windows:
	@$(call stage,windows,configure)
	wine_tests=$$([ "$$(tools/qlvn-run --preset 2>/dev/null)" = windows ] && echo ON || echo OFF) && \
	cmake --preset windows -DQLVN_WINE_TESTS=$$wine_tests
	@$(call stage,windows,build)
	cmake --build --preset windows
	@$(call stage,windows,tests)
	ctest --preset windows -j $(TEST_JOBS)
	@$(call stage,windows,passed)

windows64:
	@$(call stage,windows64,configure)
	cmake --preset windows64
	@$(call stage,windows64,build)
	cmake --build --preset windows64
	@$(call stage,windows64,tests)
	ctest --preset windows64 -j $(TEST_JOBS)
	@$(call stage,windows64,passed)

fuzz-build: deps
	@$(call stage,fuzz,configure)
	cmake --preset fuzz
	@$(call stage,fuzz,build)
	cmake --build --preset fuzz
	@$(call stage,fuzz,built)

fuzz-smoke: fuzz-build
	@$(call stage,fuzz,smoke)
	tools/fuzz-run $(FUZZ_SMOKE_SECONDS)
	@$(call stage,fuzz,passed)

fuzz: fuzz-build
	tools/fuzz-run $(FUZZ_SECONDS)

# make run: build the launcher and its library and start it under Wine (on a private Xvfb when no
# DISPLAY is set), in the user's locale, not the tests' Russian one; where the machine runs no 32-bit
# program, the 64-bit build (preset windows64).
# Ctrl+C asks it to close as its Exit command does, so that it removes its hooks and saves its
# settings, and make run returns once it has gone, whatever else runs in the Wine prefix. It is killed
# only when it has not closed within 15 s; a second Ctrl+C ends everything the run started.
# RUN_BUILD_DIR: the folder to build the preset in and run from (default build/<preset>).
RUN_BUILD_DIR ?=
run: deps
	preset=$$(tools/qlvn-run --preset) && dir='$(RUN_BUILD_DIR)' && dir=$${dir:-build/$$preset} && \
	cmake --preset $$preset -B $$dir && \
	cmake --build $$dir --target qlvn quillvane qlvn_data qlvnstop && \
	exec tools/qlvn-run $$dir

# make bench: first, on this machine, the host benchmarks: the base library, the settings file, the
# file package, the formula engine and the rest against inih, the standard library, SQLite, zlib and
# muparser (an optimised build without sanitizers, preset bench; BENCH_ARGS go to the program, e.g.
# BENCH_ARGS="--cases=1,4 --small --budget=5", see bench/README.md). Then the Windows benchmarks under
# Wine, from the build make run picks (the 32-bit windows preset; windows64 where the machine runs no
# 32-bit program, which it says): what the launcher's hooks add to a recorded mix of real messages,
# against no hook and bare pass-through hooks (qlvn_hookbench); what loading quillvane.dll costs a
# process against a trivial DLL, and whether it was mapped at its image base (qlvn_loadbench); the
# panel's fast find, for a mask and for a typed name, against a bare walk of the same folder tree
# (qlvn_findbench); a full repaint by the edit engine through the GDI driver against plain ExtTextOut
# calls (qlvn_displaybench); what the quick-access panel adds to the wait for an Open dialog against
# bare hooks of the same kinds (qlvn_panelbench); and the Explorer mirror's rebuild of 100 groups of 3
# places, from nothing and over itself, against making the same shortcuts bare (qlvn_mirrorbench). Each, the host benchmarks too, prints met or NOT MET
# for each of its targets and exits with 3 when one is not met (the output is kept in
# build/<preset>/bench/<name>.log, the host benchmarks' in build/bench/bench/qlvn_hostbench.log). Every
# benchmark runs even when one before it missed; at the end make bench names those that missed a
# target, with their NOT MET lines, and those that could not run, and then fails. Not run by make test.
# A hooked message costs several wineserver round trips, so the Windows benchmarks get a prefix (and
# server) of their own, where no test or other launcher runs, and are pinned to one CPU (BENCH_CPU):
# spread over CPUs the round trips cost several times more, by chance. Its windows are not managed, as
# the tests' are not: where no window manager runs, Wine would wait for one at each window shown or
# hidden, and the panel benchmark would time that wait.
BENCH_CPU ?= 0
BENCH_ARGS ?=
BENCH_WINDOWS = qlvn_hookbench qlvn_loadbench qlvn_findbench qlvn_displaybench qlvn_panelbench qlvn_mirrorbench
bench: deps
	cmake --preset bench
	cmake --build --preset bench
	preset=$$(tools/qlvn-run --preset) && dir=$(CURDIR)/build/$$preset && missed='' && failed='' && \
	hostlog=$(CURDIR)/build/bench/bench/qlvn_hostbench.log && \
	{ status=0; build/bench/bench/qlvn_hostbench $(BENCH_ARGS) 2>&1 || status=$$?; \
	  echo $$status >"$$hostlog.status"; } | tee "$$hostlog" && \
	case $$(cat "$$hostlog.status") in \
	0) ;; \
	3) missed="$$missed qlvn_hostbench" ;; \
	*) failed="$$failed qlvn_hostbench (exit code $$(cat "$$hostlog.status"))" ;; \
	esac && \
	cmake --preset $$preset && \
	cmake --build --preset $$preset --target qlvn quillvane qlvn_data benchhook qlvn_trivialdll \
		$(BENCH_WINDOWS) && \
	for name in $(BENCH_WINDOWS); do \
		echo "== $$name ($$preset)"; log=$$dir/bench/$$name.log; \
		{ status=0; \
		  QLVN_WINEPREFIX=$$dir/wine/bench QLVN_WINE_TEMPLATE=$$dir/wine/template QLVN_WINE_MANAGED=N \
			taskset -c $(BENCH_CPU) tools/wine-run $$dir/bench/$$name.exe 2>&1 || status=$$?; \
		  echo $$status >"$$log.status"; } | tee "$$log"; \
		status=$$(cat "$$log.status"); \
		case $$status in \
		0) ;; \
		3) missed="$$missed $$name" ;; \
		*) failed="$$failed $$name (exit code $$status)" ;; \
		esac; \
	done && \
	if [ -n "$$missed$$failed" ]; then \
		for name in $$missed; do \
			log=$$dir/bench/$$name.log; [ $$name != qlvn_hostbench ] || log=$$hostlog; \
			echo "make bench: $$name missed a target:"; grep "NOT MET" "$$log"; \
		done >&2; \
		[ -z "$$failed" ] || echo "make bench: could not run:$$failed" >&2; \
		exit 1; \
	fi

clean:
	rm -rf build
