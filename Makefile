# make test: install what is missing, build both presets, run every test.
.PHONY: test deps host windows clean

test: deps host windows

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

clean:
	rm -rf build
