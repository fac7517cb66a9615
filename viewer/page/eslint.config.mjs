// The page's script runs as a classic script in the browser, inline in the
// page that sontrak-view writes; it has no modules and no build step. Its
// tests run the same way, after it.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['page.js', 'page_test.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: globals.browser,
    },
  },
];
