# Two builds from one tree: the Linux bundle natively and the Windows DLL with MinGW-w64.
JOBS ?= $(shell nproc)
LINUX := build/linux
WIN := build/win
WINEPREFIX := $(abspath $(WIN))/wine
CTEST_FLAGS ?= --output-on-failure

.PHONY: all deps linux win wine-prefix test test-linux test-win demo clean

all: linux win

deps:
	@scripts/install-deps.sh

linux: deps
	cmake -S . -B $(LINUX) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(LINUX) -j $(JOBS)

win: deps
	cmake -S . -B $(WIN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WIN) -j $(JOBS)

wine-prefix: deps
	scripts/wine-prefix.sh $(WINEPREFIX)

test-linux: linux
	cd $(LINUX) && ctest $(CTEST_FLAGS) -j $(JOBS)

# One X server for the whole Windows run: tests that open windows need a display.
test-win: win wine-prefix
	cd $(WIN) && WINEPREFIX=$(WINEPREFIX) xvfb-run -a -s "-screen 0 1600x1200x24" ctest $(CTEST_FLAGS) -j $(JOBS)
	WINEPREFIX=$(WINEPREFIX) wineserver -k || true

test: test-linux test-win

demo: linux win
	$(LINUX)/tests/host/lumeo-describe "$(LINUX)/Orvex Lumeo.vst3/Contents/x86_64-linux/Orvex Lumeo.so"
	mkdir -p build/demo
	$(LINUX)/tools/render/lumeo-render --generate-test-signal build/demo/dry.wav
	$(LINUX)/tools/render/lumeo-render build/demo/dry.wav -o build/demo/wet-default.wav
	$(LINUX)/tools/render/lumeo-render --decay 8 --mix 60 --low-cut 200 build/demo/dry.wav -o build/demo/wet-decay-8s.wav
	@echo "Dry test signal:                             build/demo/dry.wav"
	@echo "Wet at the defaults (Decay 3 s, Mix 100 %):  build/demo/wet-default.wav"
	@echo "Wet at Decay 8 s, Mix 60 %, Low Cut 200 Hz:  build/demo/wet-decay-8s.wav"

clean:
	rm -rf build
