// The shared library is made of the folder libraries; this file only gives it a source.
