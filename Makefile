# Two builds from one tree: the Linux bundle natively and the Windows DLL with MinGW-w64.
JOBS ?= $(shell nproc)
LINUX := build/linux
WIN := build/win
WINEPREFIX := $(abspath $(WIN))/wine
CTEST_FLAGS ?= --output-on-failure

.PHONY: all deps linux linux-release win wine-prefix test test-linux test-win test-debian11 test-hosts test-asan test-tsan validate fuzz bench demo dist verify-reproducible install uninstall clean

all: linux win

deps:
	@scripts/install-deps.sh

linux: deps
	cmake -S . -B $(LINUX) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(LINUX) -j $(JOBS)

# The Linux release files come from a build in a Debian 11 root (scripts/build-bullseye.sh), whose
# module asks for no glibc newer than 2.31 and so loads on Debian 11, Ubuntu 20.04 and every later
# distribution. The root is made once (debootstrap and chroot: as root) and kept; make verify-reproducible
# lends this one to its clones.
BULLSEYE := build/bullseye
BULLSEYE_ROOT ?= $(abspath build/bullseye-root)
BULLSEYE_BUILD = LUMEO_BULLSEYE_ROOT=$(BULLSEYE_ROOT) JOBS=$(JOBS) scripts/build-bullseye.sh $(BULLSEYE)
linux-release: deps
	$(BULLSEYE_BUILD) lumeo_packages

win: deps
	cmake -S . -B $(WIN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WIN) -j $(JOBS)

wine-prefix: deps
	scripts/wine-prefix.sh $(WINEPREFIX)

test-linux: linux
	cd $(LINUX) && ctest $(CTEST_FLAGS) -j $(JOBS)

# One X server for the whole Windows run: tests that open windows need a display.
test-win: win wine-prefix
	cd $(WIN) && WINEPREFIX=$(WINEPREFIX) $(CURDIR)/cmake/with-xvfb.sh ctest $(CTEST_FLAGS) -j $(JOBS)
	WINEPREFIX=$(WINEPREFIX) wineserver -k || true

# The Linux bundle in a real host: Ardour 7's GUI under Xvfb and openbox, driven as a user would.
# Debian's python3 runs it, for python3-pil.
test-hosts: linux
	/usr/bin/python3 tests/hosts/ardour_editor_test.py "$(LINUX)/Orvex Lumeo.vst3"

# The Linux release files on Debian 11, in the root they were built in: the package installs there with
# dpkg, and its module loads, processes audio, draws its editor and asks for no newer glibc than 2.31;
# the update check, built there too, works through its libcurl. The package as the native one is
# checked here too (its Depends, lintian).
test-debian11: deps
	$(BULLSEYE_BUILD) lumeo_packages installed-module-probe updates_e2e_test updates_unload_e2e_test
	tests/module/debian11_test.sh $(BULLSEYE_ROOT) $(BULLSEYE)
	PYTHONDONTWRITEBYTECODE=1 python3 tests/module/debian_package_test.py $(BULLSEYE)/dist/*.deb "$(BULLSEYE)/Orvex Lumeo.vst3"

# Everything CI runs: both builds natively and under Wine, the native suite under ASan and UBSan, and
# the Linux release files on Debian 11.
test: test-linux test-win test-asan test-debian11

# The checks hosts and plug-in vendors run, on both bundles (scripts/validate.sh): pluginval at
# strictness 10 with its editor tests, the SDK's moduleinfotool and validator, the Windows ones under
# Wine, all on one X server. The tools are not ours and not in the project; without their folder
# nothing is built and the script says so.
VST3_CHECKS ?= ../shared/tools/vst3-checks
validate: deps $(if $(wildcard $(VST3_CHECKS)),linux win wine-prefix)
	cmake/with-xvfb.sh \
	  scripts/validate.sh "$(VST3_CHECKS)" "$(LINUX)/Orvex Lumeo.vst3" "$(WIN)/bundle/Orvex Lumeo.vst3" $(WINEPREFIX)

# Sanitizer builds of the native tree with clang, each in its own folder.
SANITIZER_CMAKE := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
ASAN := build/asan
TSAN := build/tsan
FUZZ := build/fuzz
# Ardour's scanner is a foreign, uninstrumented program: it cannot load an instrumented module.
SANITIZER_CTEST_EXCLUDE := -E module_ardour_scan

# The whole native suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN) $(SANITIZER_CMAKE) -DLUMEO_SANITIZE=address,undefined
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest $(CTEST_FLAGS) -j $(JOBS) $(SANITIZER_CTEST_EXCLUDE)

# The whole native suite under ThreadSanitizer, the UI/audio stress test among it. The engine's
# allocation count cannot be taken there: the static runtime keeps operator new for itself; and the
# programs that look names up cannot run there: glibc starts its lookup thread where TSan cannot see.
test-tsan: deps
	cmake -S . -B $(TSAN) $(SANITIZER_CMAKE) -DLUMEO_SANITIZE=thread
	cmake --build $(TSAN) -j $(JOBS)
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest $(CTEST_FLAGS) -j $(JOBS) -E "module_ardour_scan|dsp_allocation_test|updates_e2e|updates_curl_route_test"

# Every fuzz target for FUZZ_SECONDS on FUZZ_WORKERS processes, starting from its committed corpus;
# new inputs go to build/fuzz/corpus/<target>, crashes to build/fuzz/findings/<target>.
FUZZ_SECONDS ?= 180
FUZZ_WORKERS ?= 4
FUZZ_TARGETS := fuzz_state fuzz_manifest fuzz_parameter_text fuzz_knob_text fuzz_update_response fuzz_host_script
fuzz: deps
	cmake -S . -B $(FUZZ) $(SANITIZER_CMAKE) -DLUMEO_SANITIZE=address,undefined -DLUMEO_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS) --target $(FUZZ_TARGETS)
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t $(FUZZ)/findings/$$t && \
	  dict=$$( [ -f tests/fuzz/$$t.dict ] && echo -dict=tests/fuzz/$$t.dict ); \
	  $(FUZZ)/tests/fuzz/$$t $(FUZZ)/corpus/$$t tests/fuzz/corpus/$$t $$dict \
	    -max_total_time=$(FUZZ_SECONDS) -fork=$(FUZZ_WORKERS) -ignore_crashes=0 \
	    -artifact_prefix=$(FUZZ)/findings/$$t/ -print_final_stats=1 || exit 1; \
	done

# Our plug-in against zita-rev1 side by side in BENCH_ROUNDS interleaved rounds (tools/bench/compare.sh),
# then the editor's opening and scale change as a host sees them (tools/bench/editor_timing.sh).
BENCH_ROUNDS ?= 7
bench: linux
	tools/bench/compare.sh $(BENCH_ROUNDS)
	tools/bench/editor_timing.sh $(BENCH_ROUNDS)

demo: linux win
	$(LINUX)/tools/describe/lumeo-describe "$(LINUX)/Orvex Lumeo.vst3/Contents/x86_64-linux/Orvex Lumeo.so"
	mkdir -p build/demo
	$(LINUX)/tools/render/lumeo-render --generate-test-signal build/demo/dry.wav
	$(LINUX)/tools/render/lumeo-render build/demo/dry.wav -o build/demo/wet-default.wav
	$(LINUX)/tools/render/lumeo-render --decay 8 --mix 60 --low-cut 200 build/demo/dry.wav -o build/demo/wet-decay-8s.wav
	$(LINUX)/tools/render/lumeo-render --impulse build/demo/impulse-response.wav --plot build/demo/impulse-response.png
	@echo "Dry test signal:                             build/demo/dry.wav"
	@echo "Wet at the defaults (Decay 3 s, Mix 100 %):  build/demo/wet-default.wav"
	@echo "Wet at Decay 8 s, Mix 60 %, Low Cut 200 Hz:  build/demo/wet-decay-8s.wav"
	@echo "Impulse response at the defaults:            build/demo/impulse-response.wav"
	@echo "Its energy decay per octave band and RT60s:  build/demo/impulse-response.png"

# The release files of both builds: the Windows installer and zip, the Linux tar.gz, Debian package
# and debug information, the update manifests under updates/ as the web host serves them, and
# SHA256SUMS of them all, signed when LUMEO_GPG_KEY names a key in the caller's GnuPG keyring.
DIST := build/dist
dist: linux-release win
	rm -rf $(DIST)
	mkdir -p $(DIST)
	cp -R $(WIN)/dist/. $(BULLSEYE)/dist/. $(DIST)/
	packaging/checksums.sh $(DIST)
	@cd $(DIST) && find . -type f -printf '%P\n' | LC_ALL=C sort

# Two clean clones of the commit checked out, each built with make dist in a folder of its own:
# every release file, and every module and bundle file they hold, must be byte for byte the same
# (never signed here: a signature carries the time it was made).
REPRODUCE := build/reproduce
COMMIT = $(shell git rev-parse HEAD)
verify-reproducible:
	@[ -z "$$(git status --porcelain)" ] || echo "verify-reproducible: uncommitted changes are not built, only $(COMMIT)"
	rm -rf $(REPRODUCE)
	for copy in first second; do \
	  git clone -q --no-checkout . $(REPRODUCE)/$$copy && git -C $(REPRODUCE)/$$copy checkout -q --detach $(COMMIT) && \
	  $(MAKE) -C $(REPRODUCE)/$$copy dist LUMEO_GPG_KEY= BULLSEYE_ROOT=$(BULLSEYE_ROOT) > $(REPRODUCE)/$$copy.log 2>&1 || \
	  { echo "verify-reproducible: make dist failed in $(REPRODUCE)/$$copy, see $$copy.log"; exit 1; }; \
	  packaging/release-sums.sh $(REPRODUCE)/$$copy > $(REPRODUCE)/$$copy.sums; \
	done
	@if diff $(REPRODUCE)/first.sums $(REPRODUCE)/second.sums; then \
	  echo "verify-reproducible: both builds of $(COMMIT) made the same files:"; cat $(REPRODUCE)/first.sums; \
	else echo "verify-reproducible: the files above differ between the two builds of $(COMMIT)"; exit 1; fi

# The built Linux bundle into ~/.vst3, or for all users into $(DESTDIR)$(PREFIX)/lib/vst3, PREFIX
# being /usr/local unless given; an earlier installation is replaced. Only a copy: nothing is built
# or installed with apt, so neither needs root for a folder the caller may write.
VST3_DIR = $(if $(DESTDIR)$(PREFIX),$(DESTDIR)$(or $(PREFIX),/usr/local)/lib/vst3,$(HOME)/.vst3)
BUILT_BUNDLE = $(LINUX)/Orvex Lumeo.vst3
install:
	@[ -f "$(BUILT_BUNDLE)/Contents/x86_64-linux/Orvex Lumeo.so" ] || \
	  { echo "install: $(BUILT_BUNDLE) is not built; run make linux first" >&2; exit 1; }
	mkdir -p "$(VST3_DIR)"
	rm -rf "$(VST3_DIR)/Orvex Lumeo.vst3"
	cp -R "$(BUILT_BUNDLE)" "$(VST3_DIR)/"
	@echo "Installed $(VST3_DIR)/Orvex Lumeo.vst3"

uninstall:
	rm -rf "$(VST3_DIR)/Orvex Lumeo.vst3"
	@echo "Removed $(VST3_DIR)/Orvex Lumeo.vst3"

clean:
	rm -rf build
