// Checks of page.js's helpers and of the drawing it builds from a card's data,
// run in Chromium by viewer/tests/browser_test.py --page-tests; the failures
// end up in window.pageTestResults.
(function () {
  'use strict';
  var page = window.pageFunctions;
  var results = {cases: 0, failures: []};
  function expect(name, actual, expected) {
    results.cases += 1;
    if (actual !== expected) {
      results.failures.push(name + ': ' + JSON.stringify(actual) + ', expected ' + JSON.stringify(expected));
    }
  }

  // A feature's geometry follows its kind, outside flag, shape and values.
  [
    ['slot corners', [2, 0, 0, [], 1, 2, 3, 4, 5, 6, 7, 8], 4, 4, '1,2 3,4 5,6 7,8'],
    ['horizontal drill arrow', [1, 1, 0, [], 0, 0, 0, 0, 0, 0, 0, 0, -1.5, 2, 3, 4, 5, 6], 12, 3, '-1.5,2 3,4 5,6'],
    ['no points', [2, 0, 0, []], 4, 0, ''],
  ].forEach(function (c) { expect(c[0], page.points(c[1], c[2], c[3]), c[4]); });

  expect('size', page.sizeText(['B0', 'B1', '600', '400', '18.5']), '600 × 400 × 18.5');
  // The attribute names come from the job's shared shapes, the values from the feature.
  expect('hover text', page.featureTitle([0, 0, 0, ['5', '12']]), 'VerticalDrill\nSize_x: 5\nDepth: 12');
  expect('hover text without values', page.featureTitle([0, 0, 0, []]), 'VerticalDrill');

  // The card was drawn when the page loaded: edges given as runs of the
  // outline's vertices come out as the path itself.
  var edges = document.querySelectorAll('#panels path.edge');
  expect('edge paths', edges.length, 2);
  expect('run past the last vertex', edges[0].getAttribute('d'), 'M10,-5 0,-5 0,0 10,0');
  expect('edge class', edges[0].getAttribute('class'), 'edge lt0');
  expect('path as written', edges[1].getAttribute('d'), 'M0,0 10,0');
  expect('edge hover text', edges[1].querySelector('title').textContent, 'PLOutLine: 1 条边，LineType 1');
  var drill = document.querySelector('#panels circle.vertical-drill');
  expect('drill', [drill.getAttribute('cx'), drill.getAttribute('cy'), drill.getAttribute('r')].join(' '), '5 -2 2.5');
  expect('drill hover text', drill.querySelector('title').textContent, 'VerticalDrill\nSize_x: 5\nDepth: 12');

  window.pageTestResults = results;
})();
