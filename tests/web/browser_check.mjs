// Exits 0 when Debian's chromium starts headless here, 1 when it cannot.
import {browserStarts} from './support.mjs';

process.exit((await browserStarts()) ? 0 : 1);
